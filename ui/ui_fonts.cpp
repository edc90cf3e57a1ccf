// The faces' GDI fonts, the fonts pack and the font-table readers that place its fonts.
#include "ui/ui_fonts.h"
#include "ui/pak.h"
#include "base/cfg.h"
#include "base/log.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// A fonts pack larger than this is not read.
const int64_t PACK_MAX_BYTES = 256ll << 20;

// The face names and the handles of the pack's fonts. All zero is the starting state, in which no
// face is chosen and no font is held.
struct UiFaces {
    int chosen;
    wchar_t menu[UI_FACE_NAME];
    wchar_t second[UI_FACE_NAME];
    wchar_t japanese[UI_FACE_NAME];
    HANDLE added[UI_FONTS_IN_PACK]; // the pack's fonts in the process
    int added_count;
};

UiFaces g_faces;

// wcsncat appends and always terminates, so emptying the target first gives a copy cut at 31
// units. A null source leaves an empty name.
void copy_name(wchar_t* to, const wchar_t* from) {
    to[0] = 0;
    if (from) wcsncat(to, from, UI_FACE_NAME - 1);
}

// Enumeration goes on while this returns nonzero, so the 0 after a match keeps the first family
// found. found carries the address of the name buffer. Both spellings are tried because wcsstr
// tells upper from lower case.
int CALLBACK find_aachen(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    if (!wcsstr(font->lfFaceName, L"Aachen") && !wcsstr(font->lfFaceName, L"AACHEN")) return 1;
    copy_name(reinterpret_cast<wchar_t*>(found), font->lfFaceName);
    return 0;
}

// The path of the fonts pack beside the program: 1 when a file is there.
int pack_beside_program(char* path, size_t size) {
    return pak_path_beside_program("fonts.pak", path, size);
}

void choose_faces(void) {
    if (g_faces.chosen) return;
    // Set before the work, so a run without a usable pack does not read the disk again for each
    // font.
    g_faces.chosen = 1;
    char path[sizeof port_settings.program_folder + MAX_PATH + 32];
    int from_pack = 0;
    if (pack_beside_program(path, sizeof path))
        from_pack = ui_fonts_pak_load(path, g_faces.menu, g_faces.second, g_faces.japanese);
    if (from_pack == 0)
        log_line("menus' lettering: no fonts in data\\ASSETS\\fonts.pak (Windows' fonts in their place)");
    if (!g_faces.menu[0]) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            LOGFONTW wanted = {};
            // With DEFAULT_CHARSET and an empty face name GDI lists the installed families of all
            // character sets.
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

// GDI puts another face in place of a name it does not know, so a missing face normally still
// gives a font.
HFONT make(int height, int weight, int italic, DWORD charset, DWORD precision, const wchar_t* face) {
    return CreateFontW(height, 0, 0, 0, weight, DWORD(italic ? 1 : 0), 0, 0, charset, precision,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

HFONT menu_face(int height, int weight, int italic) {
    choose_faces();
    return make(height, weight, italic, DEFAULT_CHARSET, OUT_TT_PRECIS, g_faces.menu);
}

uint32_t big16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t big32(const uint8_t* p) {
    return big16(p) << 16 | big16(p + 2);
}

// 1 when name (after its last '.') ends in ttf or otf, in any case.
int font_file_name(const char* name) {
    const char* dot = strrchr(name, '.');
    return dot && (_stricmp(dot + 1, "ttf") == 0 || _stricmp(dot + 1, "otf") == 0);
}

} // namespace

// Gives each accepted font one role, tested in the order Japanese, light, menu. A later Japanese
// or light font replaces an earlier one. menu must hold a terminated string on entry, since its
// length is compared. The handles are kept in g_faces even when the out buffers belong to another
// caller, so that ui_fonts_reset_for_tests can remove them.
int ui_fonts_pak_load(const char* path, wchar_t* menu, wchar_t* second, wchar_t* japanese) {
    size_t size = 0;
    uint8_t* pack = path ? pak_load_whole(path, PACK_MAX_BYTES, &size) : nullptr;
    if (!pack) return 0;
    PakEntry entries[UI_FONTS_IN_PACK];
    const int listed = pak_read_directory(pack, size, entries, UI_FONTS_IN_PACK);
    int added = 0;
    for (int i = 0; i < listed; ++i) {
        const PakEntry& e = entries[i];
        if (!font_file_name(e.name) || e.size < 13) continue;
        wchar_t family[UI_FACE_NAME];
        ui_font_family_name(e.bytes, e.size, family);
        if (!family[0]) continue;
        DWORD fonts = 0;
        // Windows makes its own copy of the bytes, which is why the pack can be freed at the end.
        // Fonts added this way are private to the process and are not enumerated.
        HANDLE font = AddFontMemResourceEx(const_cast<uint8_t*>(e.bytes), e.size, nullptr, &fonts);
        if (!font) continue;
        // A handle that brought no font is given back and not counted.
        if (fonts < 1) {
            RemoveFontMemResourceEx(font);
            continue;
        }
        if (g_faces.added_count < UI_FONTS_IN_PACK) g_faces.added[g_faces.added_count++] = font;
        added++;
        size_t os2 = 0, os2_length = 0;
        const int has_os2 = ui_font_table(e.bytes, e.size, 0x4F532F32 /* OS/2 */, &os2, &os2_length);
        // Without the table os2 is 0 and t is the font's first byte; the has_os2 tests below keep
        // it from being read as OS/2 data.
        const uint8_t* t = e.bytes + os2;
        // Bit 17 of the code page ranges at offset 78 marks Japanese support. Version 0 of the
        // table has no such field, and 82 bytes are needed to hold it (78 + 4).
        if (has_os2 && os2_length >= 82 && big16(t) != 0 && (big32(t + 78) & (1u << 17))) {
            copy_name(japanese, family);
        } else if (has_os2 && os2_length >= 6 && big16(t + 4) != 0 && big16(t + 4) < 400) {
            copy_name(second, family);
        } else if (!menu[0] || wcslen(family) < wcslen(menu)) {
            copy_name(menu, family);
        }
    }
    free(pack);
    return added;
}

HFONT ui_menu_font(int height, int italic) {
    return menu_face(height, FW_NORMAL, italic);
}

HFONT ui_menu_font_bold(int height) {
    return menu_face(height, FW_BOLD, 0);
}

HFONT ui_menu_font_bold_italic(int height) {
    return menu_face(height, FW_BOLD, 1);
}

HFONT ui_second_font(int height) {
    choose_faces();
    // An empty second name means that there is no such face; the menu face at light weight then
    // stands in.
    if (g_faces.second[0]) return make(height, FW_NORMAL, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, g_faces.second);
    return make(height, FW_LIGHT, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, g_faces.menu);
}

HFONT ui_japanese_font(int height) {
    choose_faces();
    return make(height, FW_NORMAL, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, g_faces.japanese);
}

// Faces 4 to 6 go straight to make, so asking for them does not read the pack or settle the face
// names.
HFONT ui_gdi_font(int face, int height) {
    switch (face) {
    case 1:
        return ui_menu_font(height, 1);
    case 2:
        return ui_second_font(height);
    case 3:
        return ui_japanese_font(height);
    case 4:
        return make(height, FW_NORMAL, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, L"Segoe UI");
    case 5:
        return make(height, FW_SEMIBOLD, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, L"Segoe UI");
    case 6:
        return make(height, FW_SEMIBOLD, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, L"Consolas");
    case 7:
        return ui_menu_font_bold(height);
    case 8:
        return ui_menu_font_bold_italic(height);
    default:
        return ui_menu_font(height, 0);
    }
}

void ui_fonts_place_faces(const wchar_t* menu, const wchar_t* second, const wchar_t* japanese) {
    // Marks the choice as made, so choose_faces returns at once and neither the pack nor the
    // fallback names replace what is placed here.
    g_faces.chosen = 1;
    copy_name(g_faces.menu, menu);
    copy_name(g_faces.second, second);
    copy_name(g_faces.japanese, japanese);
}

// The pointer leads into g_faces, so its text changes when faces are placed or reset.
const wchar_t* ui_menu_face_name(void) {
    choose_faces();
    return g_faces.menu;
}

const wchar_t* ui_second_face_name(void) {
    choose_faces();
    return g_faces.second;
}

const wchar_t* ui_japanese_face_name(void) {
    choose_faces();
    return g_faces.japanese;
}

void ui_fonts_reset_for_tests(void) {
    // The fonts are removed first, because clearing g_faces loses their handles.
    for (int i = 0; i < g_faces.added_count; ++i)
        RemoveFontMemResourceEx(g_faces.added[i]);
    memset(&g_faces, 0, sizeof g_faces);
}
