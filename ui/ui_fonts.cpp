// The menus' faces as GDI fonts. The faces are chosen once: the fonts pack's (none are read
// from it yet: its fonts come with the pack reader), else an installed "Aachen" family or
// "Bahnschrift SemiBold Condensed" for the menus and "Yu Gothic UI" for Japanese.
// Main thread.
#include "ui/ui_fonts.h"
#include "shell/log.h"
#include <wchar.h>

namespace {

struct UiFaces {
    int chosen;
    wchar_t menu[UI_FACE_NAME];
    wchar_t second[UI_FACE_NAME];
    wchar_t japanese[UI_FACE_NAME];
};

UiFaces g_faces;

void copy_name(wchar_t* to, const wchar_t* from) {
    to[0] = 0;
    if (from) wcsncat(to, from, UI_FACE_NAME - 1);
}

int CALLBACK find_aachen(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    if (!wcsstr(font->lfFaceName, L"Aachen") && !wcsstr(font->lfFaceName, L"AACHEN")) return 1;
    copy_name(reinterpret_cast<wchar_t*>(found), font->lfFaceName);
    return 0;
}

void choose_faces(void) {
    if (g_faces.chosen) return;
    g_faces.chosen = 1;
    // The fonts pack gives no faces here: Windows' fonts take their place.
    const int from_pack = 0;
    log_line("menus' lettering: no fonts in data\\ASSETS\\fonts.pak (Windows' fonts in their place)");
    if (!g_faces.menu[0]) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            LOGFONTW wanted = {};
            wanted.lfCharSet = DEFAULT_CHARSET;
            EnumFontFamiliesExW(screen, &wanted, find_aachen, reinterpret_cast<LPARAM>(g_faces.menu), 0);
            ReleaseDC(nullptr, screen);
        }
        if (!g_faces.menu[0]) copy_name(g_faces.menu, L"Bahnschrift SemiBold Condensed");
    }
    if (!g_faces.japanese[0]) copy_name(g_faces.japanese, L"Yu Gothic UI");
    log_line("menus' lettering: %ls, Japanese %ls (%d fonts from data\\ASSETS\\fonts.pak)", g_faces.menu,
             g_faces.japanese, from_pack);
}

HFONT make(int height, int weight, int italic, DWORD charset, const wchar_t* face) {
    return CreateFontW(height, 0, 0, 0, weight, DWORD(italic ? 1 : 0), 0, 0, charset, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

} // namespace

HFONT ui_menu_font(int height, int italic) {
    choose_faces();
    return make(height, FW_NORMAL, italic, DEFAULT_CHARSET, g_faces.menu);
}

HFONT ui_second_font(int height) {
    choose_faces();
    if (g_faces.second[0]) return make(height, FW_NORMAL, 0, DEFAULT_CHARSET, g_faces.second);
    return make(height, FW_LIGHT, 0, DEFAULT_CHARSET, g_faces.menu);
}

HFONT ui_japanese_font(int height) {
    choose_faces();
    return make(height, FW_NORMAL, 0, SHIFTJIS_CHARSET, g_faces.japanese);
}

void ui_fonts_place_faces(const wchar_t* menu, const wchar_t* second, const wchar_t* japanese) {
    g_faces.chosen = 1;
    copy_name(g_faces.menu, menu);
    copy_name(g_faces.second, second);
    copy_name(g_faces.japanese, japanese);
}

const wchar_t* ui_menu_face_name(void) {
    choose_faces();
    return g_faces.menu;
}

const wchar_t* ui_japanese_face_name(void) {
    choose_faces();
    return g_faces.japanese;
}
