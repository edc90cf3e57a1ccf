// The faces and the fonts pack: the faces chosen once from the pack beside the program (the
// built one, none, and fixture packs whose fonts' tables the tests rewrite), the faces' GDI
// fonts, the font-table readers against damaged and random files, and the DirectWrite face
// table with its lines.
#include "base/cfg.h"
#include "shell/tests/host_fixtures.h"
#include "ui/tests/ui_font_fixture.h"
#include "ui/ui_dwrite.h"
#include "ui/ui_fonts.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <functional>
#include <string>

namespace {

using namespace ui_font_files;
using pak_writer::Entry;

// Reads back what a font was asked for, not what GDI draws it with, and deletes it: the font is
// used up by the call. A null font fails the test but still gives a zeroed LOGFONTW, so the
// caller's comparisons go on without a crash.
LOGFONTW described(HFONT font) {
    LOGFONTW lf = {};
    EXPECT_NE(font, nullptr);
    if (font) {
        EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
        DeleteObject(font);
    }
    return lf;
}

// The face GDI really draws a font with.
std::wstring chosen_face(HFONT font) {
    // GetTextFaceW answers for the font selected into a device context, so a memory context is
    // made for the question alone.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t name[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, name);
    // GDI does not let go of a font that is still selected, so the old one goes back before the
    // context and the font are deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return name;
}

// A program folder of the test's own whose data\ASSETS holds the given pack (or none).
class UiFaces : public ::testing::Test {
  protected:
    // The faces are chosen at the first request and then kept. The reset and the change of folder
    // therefore come first, and a test must put its pack in place before it asks for a font or a
    // face name.
    void SetUp() override {
        ui_fonts_reset_for_tests();
        snprintf(saved_folder, sizeof saved_folder, "%s", port_settings.program_folder);
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", folder.c_str());
    }
    void TearDown() override {
        ui_fonts_reset_for_tests();
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", saved_folder);
    }
    // CreateDirectoryA makes one level at a time, hence the two calls. On a second call the
    // folders exist already and the failures are ignored, so a test may ask for the path as often
    // as it likes.
    std::string pack_path(void) {
        CreateDirectoryA((folder / "data").c_str(), nullptr);
        CreateDirectoryA((folder / "data\\ASSETS").c_str(), nullptr);
        return folder / "data\\ASSETS\\fonts.pak";
    }
    TempFolder folder;
    char saved_folder[300] = "";
    LogReader log;
};

TEST_F(UiFaces, TheBuiltPackGivesTheMenusFacesOnceARun) {
    // The copy has to precede the first font request below, which makes the choice for the rest of
    // the test.
    ASSERT_TRUE(CopyFileA(built_pack().c_str(), pack_path().c_str(), FALSE)) << built_pack();
    const LOGFONTW menu = described(ui_menu_font(-20, 0));
    EXPECT_EQ(std::wstring(menu.lfFaceName), L"DejaVu Sans Condensed");
    EXPECT_EQ(log.count("menus' lettering: DejaVu Sans Condensed, Japanese IPAGothic (6 fonts from "
                        "data\\ASSETS\\fonts.pak)"),
              1);
    EXPECT_EQ(log.count("no fonts"), 0);
    EXPECT_EQ(std::wstring(ui_second_face_name()), L"DejaVu Sans Light");
    // Read once: the faces stay when the pack goes.
    DeleteFileA(pack_path().c_str());
    // This name is first asked for after the pack is deleted. Getting the pack's face, with the
    // count still at 1 below, shows that all three roles were settled by the first request.
    EXPECT_EQ(std::wstring(ui_japanese_face_name()), L"IPAGothic");
    EXPECT_EQ(log.count("menus' lettering:"), 1);

    // The face table's fonts.
    struct Case {
        int face;
        const wchar_t* name;
        LONG weight;
        BYTE italic, charset, precision;
    };
    // Faces 0, 1, 7, 8 and 9 are the menus' family in different weights and slants, 2 the second
    // face and 3 the Japanese one. These seven ask for TrueType output; the system families at 4
    // to 6 leave the precision to GDI.
    const Case cases[] = {
        {0, L"DejaVu Sans Condensed", FW_NORMAL, 0, DEFAULT_CHARSET, OUT_TT_PRECIS},
        {1, L"DejaVu Sans Condensed", FW_NORMAL, 1, DEFAULT_CHARSET, OUT_TT_PRECIS},
        {2, L"DejaVu Sans Light", FW_NORMAL, 0, DEFAULT_CHARSET, OUT_TT_PRECIS},
        {3, L"IPAGothic", FW_NORMAL, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS},
        {4, L"Segoe UI", FW_NORMAL, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS},
        {5, L"Segoe UI", FW_SEMIBOLD, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS},
        {6, L"Consolas", FW_SEMIBOLD, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS},
        {7, L"DejaVu Sans Condensed", FW_BOLD, 0, DEFAULT_CHARSET, OUT_TT_PRECIS},
        {8, L"DejaVu Sans Condensed", FW_BOLD, 1, DEFAULT_CHARSET, OUT_TT_PRECIS},
        {9, L"DejaVu Sans Condensed", FW_NORMAL, 0, DEFAULT_CHARSET, OUT_TT_PRECIS},
    };
    for (const Case& c : cases) {
        const LOGFONTW lf = described(ui_gdi_font(c.face, -17));
        EXPECT_EQ(std::wstring(lf.lfFaceName), c.name) << "face " << c.face;
        // A negative height means the em height, not the cell height, so the sign has to survive
        // as well as the number.
        EXPECT_EQ(lf.lfHeight, -17);
        EXPECT_EQ(lf.lfWeight, c.weight) << "face " << c.face;
        EXPECT_EQ(lf.lfItalic, c.italic) << "face " << c.face;
        EXPECT_EQ(lf.lfCharSet, c.charset) << "face " << c.face;
        EXPECT_EQ(lf.lfOutPrecision, c.precision) << "face " << c.face;
        EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    }
}

// This test never calls pack_path, so not even the data folder exists when the first request is
// made.
TEST_F(UiFaces, WithoutAPackWindowsFacesAreChosenOnceAndLogged) {
    const LOGFONTW menu = described(ui_menu_font(-20, 0));
    // No installed "Aachen" family on the test machines.
    EXPECT_EQ(std::wstring(menu.lfFaceName), L"Bahnschrift SemiBold Condensed");
    EXPECT_EQ(
        log.count("menus' lettering: no fonts in data\\ASSETS\\fonts.pak (Windows' fonts in their place)"),
        1);
    EXPECT_EQ(
        log.count("menus' lettering: Bahnschrift SemiBold Condensed, Japanese Yu Gothic UI (0 fonts from "
                  "data\\ASSETS\\fonts.pak)"),
        1);
    // With no light family to use, the second font borrows the menus' family and asks for
    // FW_LIGHT. Once a second face is named, as further down, the face is light by itself and the
    // weight asked for is FW_NORMAL.
    const LOGFONTW second = described(ui_second_font(-18));
    EXPECT_EQ(std::wstring(second.lfFaceName), L"Bahnschrift SemiBold Condensed")
        << "no second face: the menus'";
    EXPECT_EQ(second.lfWeight, FW_LIGHT);
    EXPECT_EQ(std::wstring(described(ui_japanese_font(-16)).lfFaceName), L"Yu Gothic UI");
    // The two lines checked above share this beginning, so 2 means one choice; a second choice
    // would raise the count.
    EXPECT_EQ(log.count("menus' lettering:"), 2) << "chosen once";

    // Placed faces: a second face is used at normal weight.
    ui_fonts_place_faces(L"Menu Face", L"Second Face", L"Japanese Face");
    // Invented names are enough here, because GetObjectW returns the request as it was made,
    // whether or not such a font is installed.
    const LOGFONTW placed = described(ui_second_font(-18));
    EXPECT_EQ(std::wstring(placed.lfFaceName), L"Second Face");
    EXPECT_EQ(placed.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring(ui_menu_face_name()), L"Menu Face");
}

// Each entry fails in its own way: a sound font under a name that is no font's, a .ttf of only 12
// bytes, and an .otf whose 400 bytes hold no readable tables. None may be counted, so the log
// reads as if there were no pack.
TEST_F(UiFaces, APackWithoutAUsableFontCountsAsNone) {
    write_pack(pack_path(), {{"notes.txt", renamed(CONDENSED, L"Vxtext"), {}},
                             {"short.ttf", std::vector<uint8_t>(12, 0), {}},
                             {"noname.otf", std::vector<uint8_t>(400, 0x5A), {}}});
    // Called only to set off the choice of faces and its log lines.
    ui_menu_font(-20, 0);
    EXPECT_EQ(log.count("menus' lettering: no fonts in data\\ASSETS\\fonts.pak"), 1);
    EXPECT_EQ(log.count("(0 fonts from data\\ASSETS\\fonts.pak)"), 1);
}

TEST_F(UiFaces, RoleRulesPlaceThePacksFonts) {
    // The weight that counts is the one in the "OS/2" table, so any font file can play any weight:
    // the regular condensed font becomes a light one at 300.
    auto weighted = [](const char* path, const wchar_t* family, uint32_t weight) {
        std::vector<uint8_t> f = renamed(path, family);
        set_weight(f, weight);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        // The number of fonts the load must report, including those that end up with no role. An
        // empty string in the names after it means that the role stays unfilled.
        int fonts;
        const wchar_t *menu, *second, *japanese;
    };
    // Family length decides only between menu candidates: Vxc beats Vxab though it comes later,
    // while Vxjp and Vxl are shorter than the winning menu faces and still take other roles.
    // Between light fonts the later wins, even with the longer name. No family name is used in two
    // cases, so a face left from an earlier one would show as a mismatch.
    const Case cases[] = {
        {"of two bold fonts the shorter family wins",
         {{"a.ttf", weighted(CONDENSED_BOLD, L"Vxab", 700), {}},
          {"b.TTF", weighted(CONDENSED_BOLD, L"Vxc", 700), {}}},
         2,
         L"Vxc",
         L"",
         L""},
        {"a shorter family stays",
         {{"a.ttf", weighted(CONDENSED_BOLD, L"Vxd", 700), {}},
          {"b.ttf", weighted(CONDENSED_BOLD, L"Vxef", 700), {}}},
         2,
         L"Vxd",
         L"",
         L""},
        {"of equal lengths the first stays",
         {{"a.ttf", renamed(CONDENSED, L"Vxgh"), {}}, {"b.ttf", renamed(CONDENSED, L"Vxij"), {}}},
         2,
         L"Vxgh",
         L"",
         L""},
        {"a Japanese-capable font is the Japanese face at weight 700",
         {{"a.ttf", weighted(GOTHIC, L"Vxjp", 700), {}}, {"b.ttf", renamed(CONDENSED, L"Vxlongname"), {}}},
         2,
         L"Vxlongname",
         L"",
         L"Vxjp"},
        {"a font of weight 300 is the second face; a later one replaces it",
         {{"a.ttf", weighted(CONDENSED, L"Vxl", 300), {}},
          {"b.ttf", weighted(EXTRA_LIGHT, L"Vxlight", 200), {}},
          {"c.ttf", renamed(CONDENSED, L"Vxmenuface"), {}}},
         3,
         L"Vxmenuface",
         L"Vxlight",
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_pack(folder / "fixture.pak", c.entries);
        // The buffers start empty and are compared even for roles the pack does not fill, so a
        // load that wrote to the wrong role would be caught.
        wchar_t menu[UI_FACE_NAME] = L"", second[UI_FACE_NAME] = L"", japanese[UI_FACE_NAME] = L"";
        EXPECT_EQ(ui_fonts_pak_load((folder / "fixture.pak").c_str(), menu, second, japanese), c.fonts);
        EXPECT_EQ(std::wstring(menu), c.menu);
        EXPECT_EQ(std::wstring(second), c.second);
        EXPECT_EQ(std::wstring(japanese), c.japanese);
        // Each case reloads the same path with other contents, so the fonts' state is reset before
        // the next round.
        ui_fonts_reset_for_tests();
    }
    // With no pack to read there is nothing to place, so null name buffers are accepted and the
    // count is 0.
    EXPECT_EQ(ui_fonts_pak_load((folder / "missing.pak").c_str(), nullptr, nullptr, nullptr), 0);

    // Face 2 is the pack's light font at normal weight; GDI draws it with that font.
    std::vector<uint8_t> gothic = renamed(GOTHIC, L"Vxgothics");
    // Without the bit the gothic font is just another menu candidate, and Vxgothics (9 letters)
    // loses to Vxmain (6). It still counts among the 3 fonts, but the Japanese role falls back to
    // the Windows face.
    set_japanese(gothic, false);
    write_pack(pack_path(), {{"a.ttf", weighted(CONDENSED, L"Vxthin", 300), {}},
                             {"b.ttf", renamed(CONDENSED, L"Vxmain"), {}},
                             {"c.ttf", gothic, {}}});
    const LOGFONTW second = described(ui_gdi_font(2, -20));
    EXPECT_EQ(std::wstring(second.lfFaceName), L"Vxthin");
    EXPECT_EQ(second.lfWeight, FW_NORMAL);
    // The LOGFONTW above only proves the name asked for. GDI would quietly substitute another face
    // if the pack's font were not in the process, so the face really selected is checked too.
    EXPECT_EQ(chosen_face(ui_gdi_font(2, -20)), L"Vxthin");
    EXPECT_EQ(chosen_face(ui_gdi_font(0, -20)), L"Vxmain");
    EXPECT_EQ(std::wstring(ui_japanese_face_name()), L"Yu Gothic UI")
        << "without its Japanese bit: no Japanese face";
    EXPECT_EQ(
        log.count("menus' lettering: Vxmain, Japanese Yu Gothic UI (3 fonts from data\\ASSETS\\fonts.pak)"),
        1);
}

// Bytes at the very end of a committed page, an inaccessible page after them: a read past
// the data faults at once.
struct GuardedBytes {
    // The start of the allocation, needed to free it; readers are given data, which usually lies
    // further in.
    uint8_t* base = nullptr;
    uint8_t* data = nullptr;
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
        // The pages the data needs, rounded up, and one more as the guard. 5000 bytes take 2 + 1
        // pages, and data starts at 8192 - 5000 = 3192, so its last byte touches the guard. For no
        // bytes there is only the guard page, and any read at all faults.
        const size_t page = 4096, pages = (bytes.size() + page - 1) / page + 1;
        base = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        data = base + (pages - 1) * page - bytes.size();
        memcpy(data, bytes.data(), bytes.size());
    }
    // MEM_RELEASE takes the address VirtualAlloc returned and a size of 0; it frees the guard page
    // with the rest.
    ~GuardedBytes() { VirtualFree(base, 0, MEM_RELEASE); }
};

// Runs both table readers over guarded bytes. The name starts as "?", so a reader that fails
// without writing an empty name is noticed by the callers that expect one.
std::wstring family_of(const std::vector<uint8_t>& bytes) {
    GuardedBytes guarded(bytes);
    wchar_t name[UI_FACE_NAME] = L"?";
    ui_font_family_name(guarded.data, bytes.size(), name);
    size_t at, length;
    // The answer does not matter here: the lookup is made so that a read beyond the bytes would
    // fault.
    ui_font_table(guarded.data, bytes.size(), 0x4F532F32, &at, &length);
    return name;
}

void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    put16(f, at, v >> 16);
    put16(f, at + 2, v & 0xFFFF);
}

TEST(UiFontTables, DamagedTablesAreReadWithinTheFileOnly) {
    const std::vector<uint8_t> font = read(CONDENSED);
    ASSERT_FALSE(font.empty());
    // The undamaged font is read first, so that the empty names expected below come from the
    // damage and not from a reader that finds nothing.
    EXPECT_EQ(family_of(font), L"DejaVu Sans Condensed");
    size_t name_at = 0, name_length = 0;
    ASSERT_EQ(ui_font_table(font.data(), font.size(), 0x6E616D65, &name_at, &name_length), 1);
    // The name table's directory record.
    size_t record = 0;
    // Directory records start at byte 12 and take 16 bytes each: the tag, then the offset at +8
    // and the length at +12, which the cases overwrite. No record can start at 0, so 0 serves as
    // "not found".
    for (uint32_t i = 0; i < big16(font, 4); ++i)
        if (memcmp(&font[12 + 16 * i], "name", 4) == 0) record = 12 + 16 * i;
    ASSERT_NE(record, 0u);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The numbers sit on the edges of the checks. 40 bytes end inside the second directory record
    // (28 to 44). 0xFFFFFFF0 + 0x20 wraps to 0x10, which would pass for a place inside the file. A
    // name table of 5 bytes is shorter than its 6-byte header, and one of 18 holds the header and
    // a single 12-byte record while claiming 65535.
    const Case cases[] = {
        {"cut inside the table directory", [](std::vector<uint8_t>& f) { f.resize(40); }},
        {"more tables than the file holds",
         [](std::vector<uint8_t>& f) { put16(f, 4, 0xFFFF), f.resize(300); }},
        {"a table past the end",
         [&](std::vector<uint8_t>& f) { put32(f, record + 8, uint32_t(f.size()) - 4); }},
        {"offset and length wrapping 32 bits",
         [&](std::vector<uint8_t>& f) { put32(f, record + 8, 0xFFFFFFF0u), put32(f, record + 12, 0x20); }},
        {"a table of 5 bytes", [&](std::vector<uint8_t>& f) { put32(f, record + 12, 5); }},
        {"name records past the table",
         [&](std::vector<uint8_t>& f) { put16(f, name_at + 2, 0xFFFF), put32(f, record + 12, 18); }},
        {"a string moved elsewhere", [&](std::vector<uint8_t>& f) { put16(f, name_at + 4, 0xFFFF); }},
        {"a string past the end",
         [&](std::vector<uint8_t>& f) { put16(f, name_at + 4, 0xFFFF), f.resize(name_at + name_length); }},
        {"the file ends inside the table", [&](std::vector<uint8_t>& f) { f.resize(name_at + 20); }},
        {"an empty file", [](std::vector<uint8_t>& f) { f.clear(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = font;
        c.damage(f);
        const std::wstring got = family_of(f);
        // A string moved elsewhere inside the file reads whatever lies there.
        EXPECT_TRUE(got.empty() || strcmp(c.what, "a string moved elsewhere") == 0) << c.what;
        // Holds for the moved string as well, whose text is arbitrary: at most 31 characters and
        // the terminator.
        EXPECT_LE(got.size(), 31u);
    }
    // A bounded random run over damaged copies of the font's head and of random bytes.
    uint32_t seed = 12345;
    // The seed is fixed, so a round that faults does so again on the next run. The callers that
    // need bytes shift by 16 because the low bits of such a generator repeat after a short cycle.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const std::vector<uint8_t> head(font.begin(), font.begin() + 1024);
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds start from the real head, whose directory leads the readers further in; even
        // rounds start from 0 to 511 random bytes. The emptiness checks below keep an empty start
        // from a modulo by zero.
        std::vector<uint8_t> f = round % 2 ? head : std::vector<uint8_t>(size_t(next() % 512));
        if (round % 2 == 0)
            for (uint8_t& b : f)
                b = uint8_t(next() >> 16);
        for (int k = 0; k < 8 && !f.empty(); ++k)
            f[size_t(next() % f.size())] = uint8_t(next() >> 16);
        // Cuts the copy to between 1 byte and its full length, so that the guard page falls at
        // arbitrary places in the tables.
        if (!f.empty()) f.resize(size_t(next() % f.size()) + 1);
        // Nothing is compared: a round passes by not faulting.
        family_of(f);
    }
}

// Fonts of a fixture pack in the process, DirectWrite allowed or not.
class DirectWriteFixture {
  protected:
    // Allowing or forbidding DirectWrite follows the reset and precedes the question whether it is
    // available. GTEST_SKIP and the ASSERT macros only leave this function, so SetUp must do
    // nothing after calling it; googletest then leaves out the test's body but still runs
    // TearDown.
    void start(bool allowed) {
        ui_dwrite_reset_for_tests();
        ui_dwrite_allow(allowed);
        if (allowed && !ui_dwrite_available()) GTEST_SKIP() << "DirectWrite is not offered here";
        write_pack(folder / "fonts.pak", {{"a.ttf", renamed(CONDENSED, L"Vxdw"), {}},
                                          {"b.ttf", renamed(CONDENSED_BOLD, L"Vxdw"), {}},
                                          {"c.ttf", renamed(EXTRA_LIGHT, L"Vxdwl"), {}}});
        wchar_t menu[UI_FACE_NAME] = L"", second[UI_FACE_NAME] = L"", japanese[UI_FACE_NAME] = L"";
        ASSERT_EQ(ui_fonts_pak_load((folder / "fonts.pak").c_str(), menu, second, japanese), 3);
    }
    // Also runs after a skipped start. It leaves DirectWrite allowed, whatever the test had
    // chosen, for the tests that follow.
    void stop(void) {
        ui_dwrite_reset_for_tests();
        ui_dwrite_allow(1);
        ui_fonts_reset_for_tests();
    }
    TempFolder folder;
    LogReader log;
};

class UiDirectWriteFaces : public ::testing::TestWithParam<bool>, public DirectWriteFixture {
  protected:
    void SetUp() override { start(GetParam()); }
    void TearDown() override { stop(); }
};

class UiDirectWriteHelpers : public ::testing::Test, public DirectWriteFixture {
  protected:
    void SetUp() override { start(true); }
    void TearDown() override { stop(); }
};

TEST_P(UiDirectWriteFaces, TwentyFourFontsGetAnEntryEachLoggedOnce) {
    HDC dc = CreateCompatibleDC(nullptr);
    // 25 distinct fonts: the renamed family at nine weights, upright and slanted, and the
    // light family at seven.
    std::vector<HFONT> fonts;
    std::vector<std::string> lines;
    for (int weight = 100; weight <= 900; weight += 100)
        for (int italic = 0; italic < 2; ++italic)
            fonts.push_back(CreateFontW(-20, 0, 0, 0, weight, DWORD(italic), 0, 0, DEFAULT_CHARSET,
                                        OUT_TT_PRECIS, 0, ANTIALIASED_QUALITY, 0, L"Vxdw"));
    // These are fonts 18 to 24. The slant argument is the comparison's result, so only the last,
    // at weight 700, is slanted.
    for (int weight = 100; weight <= 700; weight += 100)
        fonts.push_back(CreateFontW(-20, 0, 0, 0, weight, weight == 700, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                    0, ANTIALIASED_QUALITY, 0, L"Vxdwl"));
    // One more than the 24 entries there is room for, so the last font tests the full table.
    ASSERT_EQ(fonts.size(), 25u);
    const char* drawn_by = GetParam() ? "drawn by DirectWrite" : "drawn by GDI (DirectWrite cannot)";
    // The second round asks for the same fonts again. The answers must not change, and the counts
    // below must stay as one round left them.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < fonts.size(); ++i) {
            HGDIOBJ old = SelectObject(dc, fonts[i]);
            UiDirectWriteFace* face = ui_dwrite_face_for(fonts[i], dc);
            SelectObject(dc, old);
            EXPECT_EQ(face != nullptr, GetParam() && i < 24) << "font " << i;
        }
    // Nine weights times two slants. The comma in the text keeps the lines of Vxdwl out of this
    // count.
    EXPECT_EQ(log.count("letters: Vxdw, weight "), 18);
    EXPECT_EQ(log.count("letters: Vxdwl, weight "), 6) << "the 25th font gets no line";
    // With GDI alone no font gets a face, yet the same 24 are logged, with the other ending.
    EXPECT_EQ(log.count(drawn_by), 24);
    EXPECT_EQ(log.count("letters: Vxdw, weight 400 (Windows chose Vxdw): "), 1);
    // The pack holds Vxdw upright in regular and bold. Weight 700 is therefore met by a real font
    // and only the slant has to be added; Vxdwl has one light file, so weight 600 below needs
    // added bold.
    EXPECT_EQ(log.count("letters: Vxdw, weight 700, slanted (Windows chose Vxdw): " + std::string(drawn_by) +
                        ", Windows adding slant"),
              1);
    EXPECT_EQ(log.count("letters: Vxdwl, weight 600 (Windows chose Vxdwl): " + std::string(drawn_by) +
                        ", Windows adding bold"),
              1);
    EXPECT_EQ(log.count("letters: Windows' own text drawing here: gamma "), GetParam() ? 1 : 0);
    for (HFONT f : fonts)
        DeleteObject(f);
    DeleteDC(dc);
}

TEST_F(UiDirectWriteHelpers, AdvancesKerningAndRastersOfAFace) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-40, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0,
                             ANTIALIASED_QUALITY, 0, L"Vxdw");
    HGDIOBJ old = SelectObject(dc, font);
    const UiDirectWriteFace* face = ui_dwrite_face_for(font, dc);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->units_per_em, 2048);
    double advance = 0;
    ASSERT_EQ(ui_dwrite_advance(face, 'H', 40, &advance), 1);
    SIZE extent;
    GetTextExtentPoint32W(dc, L"H", 1, &extent);
    // GDI gives whole pixels and DirectWrite a fraction, hence the tolerance of one pixel.
    EXPECT_NEAR(advance, double(extent.cx), 1.0) << "as GDI measures it";
    EXPECT_EQ(ui_dwrite_advance(face, 0xE000, 40, &advance), 0) << "no glyph";
    // Negative kerning draws the pair together. A character without a glyph gives 0, no kerning,
    // and not an error.
    EXPECT_LT(ui_dwrite_kerning(face, 'A', 'V', 40), 0.0);
    EXPECT_EQ(ui_dwrite_kerning(face, 'A', 0xE000, 40), 0.0);
    std::vector<uint8_t> bitmap(60 * 60, 0);
    ASSERT_EQ(ui_dwrite_raster(face, 'H', 40, 10, 45, bitmap.data(), 60, 60), 1);
    // Counts pixels of more than half coverage, so that faint edges alone could not pass for a
    // drawn letter.
    int inked = 0;
    for (uint8_t v : bitmap)
        inked += v > 128;
    EXPECT_GT(inked, 100);
    // A space has a glyph without ink and succeeds; 0xE000 has no glyph and gives 0. Callers can
    // thus tell an empty picture from a missing character.
    EXPECT_EQ(ui_dwrite_raster(face, ' ', 40, 10, 45, bitmap.data(), 60, 60), 1)
        << "a space: nothing to draw";
    EXPECT_EQ(ui_dwrite_raster(face, 0xE000, 40, 10, 45, bitmap.data(), 60, 60), 0);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Ui, UiDirectWriteFaces, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // These words become part of the test names, where googletest allows
                             // only letters, digits and underscores.
                             return info.param ? "DirectWrite" : "GdiAlone";
                         });

} // namespace
