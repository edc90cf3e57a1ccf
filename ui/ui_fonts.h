#pragma once
// GDI fonts of the letterings' faces and the fonts pack "data\ASSETS\fonts.pak".
//
// Faces (the face number of a lettering, ui_letters.h): 0 the menu face, 1 its italic, 2 the
// second face (the pack's light face at normal weight, else the menu face at weight 300), 3
// the Japanese face (Shift-JIS character set), 4 "Segoe UI", 5 "Segoe UI" semibold, 6
// "Consolas" semibold, 7 the menu face bold, 8 bold italic; any other number is face 0.
//
// The face names are chosen once a run, on the first font of face 0, 1, 2, 3, 7 or 8: the
// fonts of the pack are added to the process and placed by their tables (a Japanese-capable
// font is the Japanese face, one lighter than weight 400 the second face, the one with the
// shortest family name the menu face); what the pack does not give falls back to an
// installed "Aachen" family or "Bahnschrift SemiBold Condensed", and "Yu Gothic UI".
//
// Main thread. Each maker returns a new font that the caller deletes (DeleteObject), or null
// when GDI cannot make it.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

enum {
    UI_FACE_NAME = 32,     // a face name's buffer, terminator included
    UI_FONTS_IN_PACK = 16, // entries of the fonts pack looked at
};

// The menus' face at a GDI font height (negative: a character height in pixels), upright or
// italic, normal weight; bold; bold italic.
HFONT ui_menu_font(int height, int italic);
HFONT ui_menu_font_bold(int height);
HFONT ui_menu_font_bold_italic(int height);

// The pack's second face at normal weight, or the menus' face at light weight (300) when the
// pack has no second face.
HFONT ui_second_font(int height);

// The Japanese face with the Shift-JIS character set.
HFONT ui_japanese_font(int height);

// The font of a face number (above) at a GDI height: antialiased, TrueType precision for the
// menu faces (0-3, 7, 8).
HFONT ui_gdi_font(int face, int height);

// Adds the fonts of the pack at path (".ttf" and ".otf" entries) to the process and places
// their families: each out buffer (UI_FACE_NAME units) is left alone unless a font of that
// role is found. Returns the number of fonts added. The pack's bytes are not kept.
int ui_fonts_pak_load(const char* path, wchar_t* menu, wchar_t* second, wchar_t* japanese);

// The family name of a font file's bytes (its "name" table's platform 3, language 0x0409,
// name 1) into out (UI_FACE_NAME units: at most 31 and a terminator); empty when there is
// none. Every offset and length of the file is checked against size before it is read.
void ui_font_family_name(const uint8_t* bytes, size_t size, wchar_t* out);

// The place of a table (tag as four big-endian characters, e.g. 'OS/2') of a font file: 1 with
// its offset and length when its directory record lies wholly inside the file, else 0.
int ui_font_table(const uint8_t* bytes, size_t size, uint32_t tag, size_t* offset, size_t* length);

// Places the three faces by name (at most 31 characters each; an empty second face: none), in
// place of choosing them.
void ui_fonts_place_faces(const wchar_t* menu, const wchar_t* second, const wchar_t* japanese);

// The face names in use (chosen first when they are not yet); the second is empty without a
// second face.
const wchar_t* ui_menu_face_name(void);
const wchar_t* ui_second_face_name(void);
const wchar_t* ui_japanese_face_name(void);

// Forgets the chosen faces and removes the pack's fonts from the process, so that the next
// font reads the pack again (for tests; the program reads it once a run).
void ui_fonts_reset_for_tests(void);
