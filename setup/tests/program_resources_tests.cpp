// The built programs' resources: the version block the updater reads and icon 1, which the
// windows and the desktop shortcut show.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <string>
#include <vector>

#include "base/tests/test_files.h"
#include "version.h"

namespace {

// The test program's own folder is the start, so the built programs are found from wherever the
// test is run. Every forward slash in the joined path, including those of the relative part,
// becomes a backslash.
std::wstring built_program(const char* name) {
    std::string path = test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end());
}

// Looks one string up in the U.S. English, Unicode table (0409 and 04b0). The pointer found lies
// inside the block, so the text is copied out. A missing key gives "(none)", which a failed
// comparison then shows.
std::wstring version_text(const std::vector<uint8_t>& block, const wchar_t* key) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return L"(none)";
    return static_cast<const wchar_t*>(value);
}

TEST(ProgramResources, TheVersionBlockAndIconOne) {
    const char* const programs[] = {"VEXA+.exe", "VEXA+ Updater.exe"};
    const std::string version = VEXA_VERSION_TEXT;
    for (const char* name : programs) {
        SCOPED_TRACE(name);
        const std::wstring path = built_program(name);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<uint8_t> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
        EXPECT_EQ(version_text(block, L"ProductVersion"), std::wstring(version.begin(), version.end()));
        EXPECT_EQ(version_text(block, L"FileVersion"), L"2026.12.7.2");
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // Each half holds two 16-bit parts, the higher first: 2026.12 here and 7.2 in the next,
        // together 2026.12.7.2.
        EXPECT_EQ(fixed->dwFileVersionMS, (2026u << 16) | 12u);
        EXPECT_EQ(fixed->dwFileVersionLS, (7u << 16) | 2u);

        // Icon 1 is the program's first icon (index 0 of the shortcut), at every size asked.
        EXPECT_EQ(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u);
        // Loaded as data: the resources can be found, but none of the program's code runs.
        HMODULE module =
            LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        for (int side : {16, 32, 48}) {
            HICON icon =
                static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
            ASSERT_NE(icon, nullptr) << side;
            ICONINFO info = {};
            // GetIconInfo hands out two new bitmaps, which are deleted below besides the icon
            // itself.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap = {};
            GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, side);
            // The middle is the black band, a corner the yellow lattice.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, info.hbmColor);
            // At side 16 the two pixels are (8, 8) and (8, 14). A pixel that cannot be read gives
            // CLR_INVALID, which masks to 0xFFFFFF and fails both checks.
            EXPECT_EQ(GetPixel(dc, side / 2, side / 2) & 0xFFFFFF, 0u);
            EXPECT_EQ(GetPixel(dc, side / 2, side - 2) & 0xFFFFFF, RGB(254, 202, 8));
            // A bitmap cannot be deleted while a device context holds it, so the old one goes back
            // first.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
        FreeLibrary(module);
    }
}

} // namespace
