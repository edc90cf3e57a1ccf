#pragma once
// GDI fonts of the menus' own faces: the menu face, the second face and the Japanese face.
// The face names are chosen once, on the first font asked for: those the fonts pack
// "data\ASSETS\fonts.pak" gives, else installed Windows faces. Main thread. Each maker returns
// a new font that the caller deletes (DeleteObject), or null when GDI cannot make it.
#include <windows.h>

enum { UI_FACE_NAME = 32 }; // a face name's buffer, terminator included

// The menus' face at a GDI font height (negative: a character height in pixels), upright or
// italic, normal weight.
HFONT ui_menu_font(int height, int italic);

// The pack's second face at normal weight, or the menus' face at light weight (300) when the
// pack has no second face.
HFONT ui_second_font(int height);

// The Japanese face with the Shift-JIS character set.
HFONT ui_japanese_font(int height);

// Places the three faces by name (at most 31 characters each; an empty second face: none), in
// place of choosing them: what the fonts pack's faces give, and what tests use with font files
// they added to the process.
void ui_fonts_place_faces(const wchar_t* menu, const wchar_t* second, const wchar_t* japanese);

// The face names in use (chosen first when they are not yet).
const wchar_t* ui_menu_face_name(void);
const wchar_t* ui_japanese_face_name(void);
