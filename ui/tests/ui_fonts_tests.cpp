// The menus' faces as GDI fonts: the faces chosen once with Windows' faces in place of the
// fonts pack's, and the weight, slant and character set of each maker's font.
#include "shell/tests/host_fixtures.h"
#include "ui/ui_fonts.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

namespace {

LOGFONTW described(HFONT font) {
    LOGFONTW lf = {};
    EXPECT_NE(font, nullptr);
    if (font) {
        EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
        DeleteObject(font);
    }
    return lf;
}

TEST(UiFonts, WithoutThePacksFontsWindowsFacesAreChosenOnceAndLogged) {
    LogReader log;
    const LOGFONTW menu = described(ui_menu_font(-20, 0));
    // No installed "Aachen" family on the test machines.
    EXPECT_EQ(std::wstring(menu.lfFaceName), L"Bahnschrift SemiBold Condensed");
    EXPECT_EQ(menu.lfHeight, -20);
    EXPECT_EQ(menu.lfWeight, FW_NORMAL);
    EXPECT_EQ(menu.lfItalic, 0);
    EXPECT_EQ(menu.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(
        log.count("menus' lettering: no fonts in data\\ASSETS\\fonts.pak (Windows' fonts in their place)"),
        1);
    EXPECT_EQ(
        log.count("menus' lettering: Bahnschrift SemiBold Condensed, Japanese Yu Gothic UI (0 fonts from "
                  "data\\ASSETS\\fonts.pak)"),
        1);

    EXPECT_EQ(described(ui_menu_font(24, 1)).lfItalic, 1);
    const LOGFONTW second = described(ui_second_font(-18));
    EXPECT_EQ(std::wstring(second.lfFaceName), L"Bahnschrift SemiBold Condensed")
        << "no second face: the menus'";
    EXPECT_EQ(second.lfWeight, FW_LIGHT);
    const LOGFONTW japanese = described(ui_japanese_font(-16));
    EXPECT_EQ(std::wstring(japanese.lfFaceName), L"Yu Gothic UI");
    EXPECT_EQ(japanese.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(japanese.lfHeight, -16);
    EXPECT_EQ(log.count("menus' lettering:"), 2) << "chosen once";

    // Placed faces: a second face is used at normal weight.
    ui_fonts_place_faces(L"Menu Face", L"Second Face", L"Japanese Face");
    const LOGFONTW placed = described(ui_second_font(-18));
    EXPECT_EQ(std::wstring(placed.lfFaceName), L"Second Face");
    EXPECT_EQ(placed.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring(described(ui_japanese_font(-16)).lfFaceName), L"Japanese Face");
    EXPECT_EQ(std::wstring(ui_menu_face_name()), L"Menu Face");
}

} // namespace
