// Line breaking and wrapped text: English breaks at spaces; Japanese lines are filled character
// by character and moved back to a permitted break, so that no line begins with a closing mark
// and no ASCII word is split.
#include "menus/menu_text.h"

#include <windows.h>

#include "menus/menu_list.h"
#include "ui/ui_canvas.h"

namespace {

enum { WRAP_UNITS = 1022 };

bool word_character(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool no_line_start(wchar_t c) {
    static const wchar_t set[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF09, 0x300D, 0x300F, 0x3011, 0xFF01,
                                  0xFF1F, 0x30FC, 0x30FB, 0x0029, 0x005D, 0x0021, 0x003F, 0x002C, 0x002E};
    for (wchar_t s : set)
        if (s == c) return true;
    return false;
}

bool break_allowed(const wchar_t* text, int i) {
    if (word_character(text[i]) && word_character(text[i - 1])) return false;
    return !no_line_start(text[i]);
}

} // namespace

int menu_break_back(const wchar_t* text, int end, int start, int pos) {
    if (pos >= end) return pos;
    for (int i = pos; i > start + 1; i--)
        if (break_allowed(text, i)) return i;
    // No break between the line's second character and the fill position (a word or a run of
    // closing marks wider than the line): the line is cut at the fill position, the fullest.
    return pos;
}

double menu_draw_wrapped_text(const UiCanvas* c, double size, const char* utf8, double centre_x, double top,
                              double width, uint32_t colour, int draw) {
    wchar_t text[WRAP_UNITS + 2];
    const int end = ui_utf8_to_wide(utf8 ? utf8 : "", text, WRAP_UNITS + 1);
    if (end > WRAP_UNITS) return 0;
    if (c->japanese) ui_fold_halfwidth(text, end);
    auto fits = [&](int from, int count) {
        return ui_text_width_wide(c, size, UI_STYLE_REGULAR, text + from, count) <= width;
    };
    const double line_height = 1.4 * size;
    int lines = 0;
    int s = 0;
    while (s < end && text[s] == L' ')
        s++;
    while (s < end) {
        int line_end = -1;
        for (int p = s; p <= end; p++) {
            if (p < end && text[p] != L' ' && text[p] != L'\n') continue;
            if (!fits(s, p - s)) break;
            line_end = p;
            if (p < end && text[p] == L'\n') break;
        }
        if (line_end < 0 || (line_end == s && text[s] != L'\n')) {
            int j = s + 1;
            while (j < end && text[j] != L'\n' && fits(s, j - s + 1))
                j++;
            line_end = menu_break_back(text, end, s, j);
        }
        if (draw && line_end > s) {
            char line[WRAP_UNITS * 3 + 4];
            const int n = WideCharToMultiByte(CP_UTF8, 0, text + s, line_end - s, line, sizeof line - 1,
                                              nullptr, nullptr);
            line[n > 0 ? n : 0] = 0;
            ui_text(c, size, UI_STYLE_REGULAR, line, centre_x, top + line_height * lines + 0.7 * size, colour,
                    255, UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0);
        }
        lines++;
        s = line_end;
        if (s < end && text[s] == L'\n') s++;
        while (s < end && text[s] == L' ')
            s++;
    }
    return lines * line_height;
}
