#pragma once
// Fonts for the toolkit's tests: the build machine's copies of the fonts the fonts pack is
// made of, with their family names, weights and Japanese code-page bit rewritten so that a
// test's faces can come only from its own pack (never from a name the system knows), and
// fixture packs of them written with the packs' writer.
#include "shell/tests/host_fixtures.h"
#include "base/tests/test_files.h"
#include "tools/pak_writer.h"
#include "ui/ui_fonts.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace ui_font_files {

// The fonts of the shipped pack (installed by the set-up: fonts-dejavu-extra,
// fonts-ipafont-gothic).
inline const char* const CONDENSED = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansCondensed.ttf";
inline const char* const CONDENSED_BOLD =
    "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansCondensed-Bold.ttf";
inline const char* const CONDENSED_OBLIQUE =
    "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansCondensed-Oblique.ttf";
inline const char* const CONDENSED_BOLD_OBLIQUE =
    "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansCondensed-BoldOblique.ttf";
inline const char* const EXTRA_LIGHT = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans-ExtraLight.ttf";
inline const char* const GOTHIC = "Z:\\usr\\share\\fonts\\opentype\\ipafont-gothic\\ipag.ttf";

inline std::vector<uint8_t> read(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path, "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

inline uint32_t big16(const std::vector<uint8_t>& f, size_t at) {
    return uint32_t(f[at]) << 8 | f[at + 1];
}

inline void put16(std::vector<uint8_t>& f, size_t at, uint32_t value) {
    f[at] = uint8_t(value >> 8);
    f[at + 1] = uint8_t(value);
}

inline size_t table(const std::vector<uint8_t>& f, uint32_t tag, size_t* length = nullptr) {
    size_t at = 0, n = 0;
    EXPECT_EQ(ui_font_table(f.data(), f.size(), tag, &at, &n), 1);
    if (length) *length = n;
    return at;
}

// The Windows-platform English family names (name 1) of the font become family, and its full names
// (name 4) family and the style the full name gave after the old family ("Bold"), written in
// place: GDI tells a family's styles apart by their full names. The new names must not be
// longer than the old.
inline void rename_family(std::vector<uint8_t>& f, const wchar_t* family) {
    const size_t t = table(f, 0x6E616D65);
    const uint32_t count = big16(f, t + 2), strings = big16(f, t + 4);
    auto text_of = [&](size_t r) {
        std::wstring out;
        const size_t at = t + strings + big16(f, r + 10);
        for (uint32_t k = 0; k < big16(f, r + 8) / 2; ++k)
            out.push_back(wchar_t(big16(f, at + 2 * k)));
        return out;
    };
    std::wstring old_family;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t r = t + 6 + 12 * i;
        if (big16(f, r) == 3 && big16(f, r + 4) == 0x0409 && big16(f, r + 6) == 1) old_family = text_of(r);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const size_t r = t + 6 + 12 * i;
        const uint32_t id = big16(f, r + 6);
        if (big16(f, r) != 3 || big16(f, r + 4) != 0x0409 || (id != 1 && id != 4)) continue;
        std::wstring name = family;
        const std::wstring old = text_of(r);
        if (id == 4 && old.compare(0, old_family.size(), old_family) == 0)
            name += old.substr(old_family.size());
        ASSERT_LE(name.size() * 2, big16(f, r + 8)) << "a shorter name only";
        const size_t at = t + strings + big16(f, r + 10);
        for (size_t k = 0; k < name.size(); ++k)
            put16(f, at + 2 * k, uint32_t(name[k]));
        put16(f, r + 8, uint32_t(name.size() * 2));
    }
}

// The "OS/2" weight class.
inline void set_weight(std::vector<uint8_t>& f, uint32_t weight) {
    put16(f, table(f, 0x4F532F32) + 4, weight);
}

// The Japanese code-page bit (17 of the first code-page range).
inline void set_japanese(std::vector<uint8_t>& f, bool on) {
    const size_t t = table(f, 0x4F532F32) + 78;
    uint32_t range = uint32_t(f[t]) << 24 | uint32_t(f[t + 1]) << 16 | big16(f, t + 2);
    range = on ? range | (1u << 17) : range & ~(1u << 17);
    f[t] = uint8_t(range >> 24), f[t + 1] = uint8_t(range >> 16), put16(f, t + 2, range & 0xFFFF);
}

// A font file renamed.
inline std::vector<uint8_t> renamed(const char* path, const wchar_t* family) {
    std::vector<uint8_t> f = read(path);
    EXPECT_FALSE(f.empty()) << path << " (the set-up installs it)";
    if (!f.empty()) rename_family(f, family);
    return f;
}

// Writes a fonts pack of the entries to path.
inline void write_pack(const std::string& path, const std::vector<pak_writer::Entry>& entries) {
    write_file(path, pak_writer::pack(entries));
}

// The faces the letterings' tests draw with: the shipped pack's fonts under names of their
// own ("Vxmenu" in four styles, "Vxlight", "Vxgothic"), added to the process from a fixture
// pack and placed as the program places the pack's faces.
inline void place_test_faces(void) {
    TempFolder folder;
    write_pack(folder / "fonts.pak", {{"a.ttf", renamed(CONDENSED, L"Vxmenu"), {}},
                                      {"b.ttf", renamed(CONDENSED_BOLD, L"Vxmenu"), {}},
                                      {"c.ttf", renamed(CONDENSED_OBLIQUE, L"Vxmenu"), {}},
                                      {"d.ttf", renamed(CONDENSED_BOLD_OBLIQUE, L"Vxmenu"), {}},
                                      {"e.ttf", renamed(EXTRA_LIGHT, L"Vxlight"), {}},
                                      {"f.ttf", renamed(GOTHIC, L"Vxgothic"), {}}});
    wchar_t menu[UI_FACE_NAME] = L"", second[UI_FACE_NAME] = L"", japanese[UI_FACE_NAME] = L"";
    ASSERT_EQ(ui_fonts_pak_load((folder / "fonts.pak").c_str(), menu, second, japanese), 6);
    ASSERT_EQ(std::wstring(menu), L"Vxmenu");
    ASSERT_EQ(std::wstring(second), L"Vxlight");
    ASSERT_EQ(std::wstring(japanese), L"Vxgothic");
    ui_fonts_place_faces(menu, second, japanese);
}

#ifdef VEXA_BIN_FROM_TESTS
// The fonts pack the build made beside the program.
inline std::string built_pack(void) {
    std::string relative = VEXA_BIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative + "\\data\\ASSETS\\fonts.pak";
}
#endif

} // namespace ui_font_files
