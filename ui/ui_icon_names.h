#pragma once
// The names of the pictures in "icons.pak": the one list that every lookup of the program
// (prompts, command symbols, key caps, the input display, the online status lines, the
// language question's flags) and the build's pack maker (tools/make_packs.cpp) both read, so
// that the pack holds a picture under every name looked up. Free of the platform (the maker is
// built for the build machine); the keys' names come from the controls' key-name table
// (input_key_name).
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "shell/cfg.h"

namespace ui_icon_names {

// The controller glyphs by input_pad_button_name: the name, then the picture in prompt styles
// 0, 1 and 2.
inline const char* const PAD_GLYPHS[16][4] = {
    {"a", "xbox_button_color_a", "playstation_button_color_cross", "steam_button_color_a"},
    {"b", "xbox_button_color_b", "playstation_button_color_circle", "steam_button_color_b"},
    {"x", "xbox_button_color_x", "playstation_button_color_square", "steam_button_color_x"},
    {"y", "xbox_button_color_y", "playstation_button_color_triangle", "steam_button_color_y"},
    {"lb", "xbox_lb", "playstation_trigger_l1", "steam_lb"},
    {"rb", "xbox_rb", "playstation_trigger_r1", "steam_rb"},
    {"lt", "xbox_lt", "playstation_trigger_l2", "steam_lt"},
    {"rt", "xbox_rt", "playstation_trigger_r2", "steam_rt"},
    {"start", "xbox_button_menu", "playstation4_button_options", "steam_button_start_icon"},
    {"back", "xbox_button_view", "playstation4_button_share", "steam_button_back_icon"},
    {"ls", "xbox_stick_side_l", "playstation_stick_side_l", "steam_button_lp"},
    {"rs", "xbox_stick_side_r", "playstation_stick_side_r", "steam_button_rp"},
    {"up", "xbox_dpad_up", "playstation_dpad_up", "steam_dpad_up"},
    {"down", "xbox_dpad_down", "playstation_dpad_down", "steam_dpad_down"},
    {"left", "xbox_dpad_left", "playstation_dpad_left", "steam_dpad_left"},
    {"right", "xbox_dpad_right", "playstation_dpad_right", "steam_dpad_right"},
};
// Left and right together, up and down together (the first style draws its horizontal
// picture turned), and the right stick's two axes, by style.
inline const char* const PAD_HORIZONTAL[3] = {"xbox_dpad_horizontal", "playstation_dpad_horizontal",
                                              "steam_dpad_horizontal"};
inline const char* const PAD_VERTICAL[3] = {"xbox_dpad_horizontal", "playstation_dpad_vertical",
                                            "steam_dpad_vertical"};
inline const char* const STICK_R[3][2] = {{"xbox_stick_r_horizontal", "xbox_stick_r_vertical"},
                                          {"playstation_stick_r_horizontal", "playstation_stick_r_vertical"},
                                          {"steam_stick_horizontal", "steam_stick_vertical"}};

// The command list's motion and button symbols by the low four bits of a symbol code.
inline const char* const COMMANDS[11] = {
    "command_down",         "command_forward", "command_down_forward", "command_quarter_circle",
    "command_back_forward", "command_down_up", "command_half_circle",  "command_full_circle",
    "command_dragon_punch", "command_punch",   "command_kick",
};
enum { COMMAND_PUNCH = 9, COMMAND_KICK = 10 };

// The input display's pictures in its index order; the first six are also the command list's
// strength pictures (light, medium, heavy punch, then kick).
inline const char* const INPUTS[15] = {
    "input_lp",   "input_mp",      "input_hp",         "input_lk",       "input_mk",
    "input_hk",   "input_right",   "input_down_right", "input_down",     "input_down_left",
    "input_left", "input_up_left", "input_up",         "input_up_right", "input_start",
};

// The online status lines' icons: packet loss, unstable latency.
inline const char* const ONLINE[2] = {"online_packet_loss", "online_unstable_latency"};

// The language question's flags: the Japanese one, then the one for English.
inline const char* const FLAGS[2] = {"flag_japan", "flag_us_uk"};

// Key names whose cap has a picture of another name.
inline const char* const KEY_RENAMES[17][2] = {
    {"esc", "escape"},
    {"lshift", "shift"},
    {"rshift", "shift"},
    {"lctrl", "ctrl"},
    {"rctrl", "ctrl"},
    {"pageup", "page_up"},
    {"pagedown", "page_down"},
    {"slash", "slash_forward"},
    {"backslash", "slash_back"},
    {"lbracket", "bracket_open"},
    {"rbracket", "bracket_close"},
    {"up", "arrow_up"},
    {"down", "arrow_down"},
    {"left", "arrow_left"},
    {"right", "arrow_right"},
    {"\xE2\x86\x90\xE2\x86\x92", "arrows_horizontal"},
    {"\xE2\x86\x91\xE2\x86\x93", "arrows_horizontal"},
};

// The picture name of a key's cap: "keyboard_" and the key's name (at most 31 bytes) in lower
// case (A-Z only), or the renamed picture. The length written (0 when it does not fit).
inline size_t key_picture_name(const char* key, char* out, size_t size) {
    char lower[32];
    size_t n = 0;
    for (; key && key[n] && n < sizeof lower - 1; n++)
        lower[n] = key[n] >= 'A' && key[n] <= 'Z' ? char(key[n] - 'A' + 'a') : key[n];
    lower[n] = 0;
    const char* name = lower;
    for (const auto& r : KEY_RENAMES)
        if (strcmp(lower, r[0]) == 0) name = r[1];
    const int written = snprintf(out, size, "keyboard_%s", name);
    return written > 0 && size_t(written) < size ? size_t(written) : 0;
}

// What a picture of the list shows, for the maker: its kind and where in the tables it is.
enum Kind { PAD_BUTTON, PAD_PAIR, STICK_AXES, COMMAND, INPUT, ONLINE_ICON, KEY_CAP, FLAG };
// index: the row of PAD_GLYPHS, the pair (0 across, 1 up and down), the axis, the index in
// COMMANDS, INPUTS, ONLINE or FLAGS, or a key cap's key code (-1 for a renamed key); style: the
// prompt style of pad pictures; key: a key cap's key name (input_key_name or a renamed key).
struct Picture {
    const char* name;
    Kind kind;
    int index;
    int style;
    const char* key;
};

// Calls see(picture) once for every picture the pack must hold (a name may come twice; the
// first one counts). A key cap's name lives only for the call.
template <typename See> void for_each_picture(See see) {
    for (int row = 0; row < 16; row++)
        for (int s = 0; s < 3; s++)
            see(Picture{PAD_GLYPHS[row][1 + s], PAD_BUTTON, row, s, nullptr});
    for (int s = 0; s < 3; s++) {
        see(Picture{PAD_HORIZONTAL[s], PAD_PAIR, 0, s, nullptr});
        see(Picture{PAD_VERTICAL[s], PAD_PAIR, 1, s, nullptr});
        see(Picture{STICK_R[s][0], STICK_AXES, 0, s, nullptr});
        see(Picture{STICK_R[s][1], STICK_AXES, 1, s, nullptr});
    }
    for (int i = 0; i < 11; i++)
        see(Picture{COMMANDS[i], COMMAND, i, 0, nullptr});
    for (int i = 0; i < 15; i++)
        see(Picture{INPUTS[i], INPUT, i, 0, nullptr});
    for (int i = 0; i < 2; i++)
        see(Picture{ONLINE[i], ONLINE_ICON, i, 0, nullptr});
    for (int i = 0; i < 2; i++)
        see(Picture{FLAGS[i], FLAG, i, 0, nullptr});
    char name[48];
    for (int code = 1; code < 512; code++) {
        const char* key = input_key_name(code);
        const bool letter_or_digit = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        if ((strlen(key) > 1 || letter_or_digit) && key_picture_name(key, name, sizeof name))
            see(Picture{name, KEY_CAP, code, 0, key});
    }
    for (const auto& r : KEY_RENAMES)
        if (key_picture_name(r[0], name, sizeof name)) see(Picture{name, KEY_CAP, -1, 0, r[0]});
}

// Calls see(name) once for every picture the pack must hold (a name may come twice).
template <typename See> void for_each(See see) {
    for_each_picture([&](const Picture& p) { see(p.name); });
}

} // namespace ui_icon_names
