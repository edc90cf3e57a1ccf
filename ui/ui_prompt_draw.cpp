// Button prompts drawn into the menu's draw list: an icon's copy with the menu's drop shadows,
// the prompts of bound actions and the command list's spans with their symbols.
#include <math.h>
#include <string.h>
#include <windows.h>

#include "base/cfg.h"
#include "ui/ui_command.h"
#include "ui/ui_hooks.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_prompts.h"

// Puts key, pad and motion symbols into the menu's draw list. The prompt and span functions also
// run with draw 0, taking the same steps without painting, so measured and drawn widths agree.
// Icons go through ui_icon_draw, which asks ui_icon_picture for a scaled copy at each draw and
// keeps no handle. A training row leads to one or two actions and from there to the bound key or
// button; a command span is walked piece by piece, moving the pen in the caller's box. The menu's
// text colour and pad-prompt switch are shared state, so code that changes them puts them back.
void ui_icon_draw(const UiIcon* icon, double x, double y, double width, double height, int flags) {
    if (width <= 0 || height <= 0) return;
    // The copy has whole pixels while the rectangle keeps its fractions; a width of 0.4 rounds to
    // 0, gets no copy and draws nothing. The flags are already worked into the copy, so the draws
    // below pass 0; passing them again would turn the picture twice.
    const UiPicture picture = ui_icon_picture(icon, int32_t(lround(width)), int32_t(lround(height)), flags);
    if (!picture) return;
    UiDrawList* list = ui_hooks.menu_draw_state_list;
    if (*ui_hooks.menu_icon_shadow) {
        // Shadow offsets scale with the height. At height 28 s is 1: the faint shadow reaches 2
        // pixels past each side, 1 above and 3 below, and the stronger one lies 1 pixel lower than
        // the icon. Both come before the icon so that it covers them.
        const double s = height / 28;
        ui_draw_picture(list, picture, x - 2 * s, y - s, x + width + 2 * s, y + height + 3 * s,
                        ui_rgba(0, 60), 0);
        ui_draw_picture(list, picture, x, y + s, x + width, y + height + s, ui_rgba(0, 150), 0);
    }
    ui_draw_picture(list, picture, x, y, x + width, y + height, 0xFFFFFFFFu, 0);
}

namespace {

// The menu's text drawing in a colour (0xRRGGBB) for one call.
int text_in(const char* text, int x, int centre_y, uint32_t colour) {
    // The colour is a global of the menu, so it is put back before returning; otherwise later menu
    // text would take this colour.
    const uint32_t saved = *ui_hooks.menu_pixel_text_colour;
    *ui_hooks.menu_pixel_text_colour = ui_rgba(colour, 255);
    const int w = ui_hooks.menu_draw_text_at(text, x, centre_y);
    *ui_hooks.menu_pixel_text_colour = saved;
    return w;
}

// The action numbers go to ui_binding_prompt; a second of -1 means a single prompt. The last row
// has no actions, because ui_action_prompt draws stick pictures for it and only its label is read
// from the table.
struct ActionRow {
    int first, second;
    const char* label;
};
const ActionRow ACTION_ROWS[5] = {{12, -1, "Reset"},
                                  {13, 8, "Start/Stop Recording"},
                                  {13, 5, "Playback/Stop"},
                                  {13, 9, "Freeze Frame"},
                                  {-1, -1, "Dummy Movement"}};

} // namespace

int ui_binding_prompt(int player, int action, int x, int y, int size, int draw) {
    if (player < 0 || player >= CFG_PLAYERS || action < 0 || action >= CFG_ACTIONS) return 0;
    const int32_t key = port_settings.keys[player][action], pad = port_settings.pads[player][action];
    const int32_t saved = *ui_hooks.menu_state_pad_prompts;
    // The menu's current kind wins when it is bound, else the other is shown: in pad mode an
    // action with only a key still names the key, and in key mode one with only a pad button still
    // shows the button. With neither bound, the function returns just below, before the switch is
    // touched.
    const bool name_key = saved ? (!pad && key) : (key || !pad);
    if (!key && !pad) {
        if (draw) text_in("-", x, y + size / 2, 0xE1E1E1);
        return ui_hooks.menu_text_width("-");
    }
    *ui_hooks.menu_state_pad_prompts = name_key ? 0 : 1;
    const char* text = name_key ? input_key_name(key) : "";
    const int w = draw ? ui_hooks.menu_draw_key_cap(x, y, size, pad, text)
                       : ui_hooks.menu_key_cap_width(size, pad, text);
    *ui_hooks.menu_state_pad_prompts = saved;
    return w;
}

int ui_action_prompt(int player, int row, int x, int y, int size, int draw) {
    if (row < 0 || row > 4) return 0;
    if (row == 4) {
        const int style = ui_prompt_hooks.prompt_style ? ui_prompt_hooks.prompt_style() : 0;
        const auto& names = ui_icon_names::STICK_R[style >= 0 && style <= 2 ? style : 0];
        int pen = x;
        for (int i = 0; i < 2; i++) {
            const UiIcon* icon = ui_button_picture(names[i]);
            if (draw && icon) ui_icon_draw(icon, pen, y, size, size, 0);
            // The pen moves even when a picture is missing, so the width does not depend on the
            // pack. For size 32 the row is 32 + 4 + 32 = 68 wide.
            pen += i == 0 ? size + size / 8 : size;
        }
        return pen - x;
    }
    const ActionRow& r = ACTION_ROWS[row];
    const int w = ui_binding_prompt(player, r.first, x, y, size, draw);
    if (r.second < 0) return w;
    if (draw) text_in("+", x + w + size / 4, y + size / 2, 0xEBEBF0);
    // The plus sign has a gap of size / 4 on both sides, 8 pixels each at size 32. The returned
    // width includes the first prompt, the sign and both gaps through pen - x.
    const int pen = x + w + ui_hooks.menu_text_width("+") + 2 * (size / 4);
    return ui_binding_prompt(player, r.second, pen, y, size, draw) + pen - x;
}

const char* ui_action_prompt_label(int row) {
    return row >= 0 && row <= 4 ? ACTION_ROWS[row].label : "";
}

// ---- The command list's spans.

namespace {

// The low four bits choose the symbol. A negative value marks a text piece, so it must be ruled
// out before the bits count.
bool is_punch_or_kick(int32_t symbol) {
    const int32_t k = symbol & 15;
    return symbol >= 0 && (k == ui_icon_names::COMMAND_PUNCH || k == ui_icon_names::COMMAND_KICK);
}

bool is_letter(wchar_t c) {
    return IsCharAlphaW(c) != 0;
}

// Wraps the pen for an item of width w: a new line when it passes the right limit and the pen
// is not at the left.
void wrap(CommandSpanBox* box, double w) {
    // An item wider than the whole line stays where it is when the pen is already at the left,
    // since a new line would give it no more room.
    if (box->pen_x + w > box->right && box->pen_x > box->left) {
        box->pen_x = box->left;
        box->pen_y += box->line_height;
    }
}

void reach(CommandSpanBox* box) {
    if (box->pen_x > box->max_x) box->max_x = box->pen_x;
}

void lay_text(const wchar_t* text, int n, CommandSpanBox* box, double o, int draw) {
    const UiFont font = *ui_hooks.menu_pixel_text_font;
    int i = 0;
    while (i < n) {
        int end = i;
        while (end < n && text[end] != L' ')
            end++;
        int with_spaces = end;
        while (with_spaces < n && text[with_spaces] == L' ')
            with_spaces++;
        // Only the word without its trailing spaces decides the wrap; the pen then moves by the
        // width with them. A word that just fits is not pushed down by the space after it.
        const double w = ui_text_advance(font, text + i, end - i);
        const double W = ui_text_advance(font, text + i, with_spaces - i);
        wrap(box, w);
        // This can happen only at the start of the text, because each later round begins after the
        // spaces its word took along.
        if (end == i && box->pen_x <= box->left) { // spaces alone at a line's start
            i = with_spaces;
            continue;
        }
        if (w <= box->right - box->left) {
            if (draw)
                ui_draw_text_wide(ui_hooks.menu_draw_state_list, font, text + i, with_spaces - i, box->pen_x,
                                  box->pen_y + o, *ui_hooks.menu_pixel_text_colour, 0, 0);
            box->pen_x += W;
            reach(box);
        } else {
            // A word wider than a whole line cannot be helped by wrapping, so it is laid one
            // character at a time and broken wherever the limit falls.
            for (int u = i; u < with_spaces; u++) {
                const double a = ui_text_advance(font, text + u, 1);
                wrap(box, a);
                if (draw)
                    ui_draw_text_wide(ui_hooks.menu_draw_state_list, font, text + u, 1, box->pen_x,
                                      box->pen_y + o, *ui_hooks.menu_pixel_text_colour, 0, 0);
                box->pen_x += a;
                reach(box);
            }
        }
        i = with_spaces;
    }
}

} // namespace

void menu_cmdlist_span_layout(const CommandList* list, CommandSpan span, CommandSpanBox* box, int draw) {
    if (!list || !box) return;
    const UiFont font = *ui_hooks.menu_pixel_text_font;
    const int japanese = port_settings.japanese;
    UiRect ink{};
    ui_text_ink_rect(font, japanese ? L"\x30B3" : L"H", 1, 0, &ink);
    const double line = ui_font_line_height(font);
    // Centres the font's line in the box's line: a line height of 30 with a font line of 24 gives
    // 3. The symbols' centre c is the middle of a sample letter's ink plus this offset, so they
    // line up with the visible letters.
    const double o = (box->line_height - line) / 2;
    const double c = (ink.bottom > ink.top ? (ink.top + ink.bottom) / 2.0 : line / 2) + o;
    const int S = int(box->line_height) * 192 / 150;
    const int face = ui_font_face(font);
    const bool capitals = face >= 0 && face <= 2 && !*ui_hooks.menu_pixel_text_no_capitals;

    const int32_t first = span.first < 0 ? 0 : span.first;
    // The end counts from the unclamped first: first -2 with count 5 gives pieces 0 to 2. A count
    // of 0 or less gives an empty span.
    int32_t end = span.count > 0 ? span.first + span.count : first;
    if (end > list->piece_count) end = list->piece_count;
    if (end > COMMAND_PIECES_MAX) end = COMMAND_PIECES_MAX;
    int strength = 0;
    for (int32_t p = first; p < end; p++) {
        const CommandPiece& piece = list->pieces[p];
        if (piece.symbol < 0) {
            // Comparing with the pool size minus the length avoids adding first and length, which
            // could overflow.
            if (piece.first < 0 || piece.length <= 0 || piece.first > COMMAND_POOL_UNITS - piece.length)
                continue;
            wchar_t text[256];
            int n = piece.length < 255 ? piece.length : 255;
            memcpy(text, list->pool + piece.first, size_t(n) * sizeof(wchar_t));
            if (capitals) CharUpperBuffW(text, DWORD(n));
            strength = 0;
            if (p + 1 < end && is_punch_or_kick(list->pieces[p + 1].symbol)) {
                int last = n;
                while (last > 0 && text[last - 1] == L' ')
                    last--;
                // Read from the pool rather than from the capitalised copy, so a small l, m or h
                // is not taken for a strength.
                const wchar_t u = last > 0 ? list->pool[piece.first + last - 1] : 0;
                const int s = u == L'L' || u == 0x5F31   ? 1
                              : u == L'M' || u == 0x4E2D ? 2
                              : u == L'H' || u == 0x5F37 ? 3
                                                         : 0;
                if (s) {
                    // A Latin letter counts only when no letter stands before it. "5L" before a
                    // punch becomes "5" and the light punch picture, while the L of a longer word
                    // stays text. Cutting n also drops the spaces after the letter.
                    if (u > 0x7F || last == 1 || !is_letter(text[last - 2])) {
                        strength = s;
                        n = last - 1;
                    }
                }
            }
            lay_text(text, n, box, o, draw);
            continue;
        }
        const int32_t k = piece.symbol & 15;
        if (k > 10) {
            strength = 0;
            continue;
        }
        if (strength && is_punch_or_kick(piece.symbol)) {
            // The strength pictures: light, medium, heavy punch, then kick.
            const char* name =
                ui_icon_names::INPUTS[(k == ui_icon_names::COMMAND_PUNCH ? 0 : 3) + strength - 1];
            // With a line height of 150, S is 192, K is 153 and L is 133: the picture is drawn a
            // little smaller, centred in the same advance as a plain punch or kick.
            const int K = ((8 * S) / 5) / 2, L = K * 7 / 8;
            wrap(box, K);
            if (draw)
                if (const UiIcon* icon = ui_button_picture(name))
                    ui_icon_draw(icon, box->pen_x + (K - L) / 2, c + box->pen_y - L / 2, L, L, 0);
            box->pen_x += K;
        } else {
            // Punches and kicks take four fifths of S, the other symbols all of it. Bits 5 and 6
            // of the symbol become the mirror and flip flags, so 0x20 mirrors and 0x40 flips.
            const int m = is_punch_or_kick(piece.symbol) ? 4 : 5;
            const int K = m * S / 5;
            wrap(box, K);
            if (draw)
                if (const UiIcon* icon = ui_button_picture(ui_icon_names::COMMANDS[k]))
                    ui_icon_draw(icon, box->pen_x, c + box->pen_y - m * S / 10.0, K, K,
                                 (piece.symbol >> 5) & 3);
            box->pen_x += K;
        }
        // A strength applies to the one symbol right after its text and must not carry over to a
        // later one.
        strength = 0;
        reach(box);
    }
}
