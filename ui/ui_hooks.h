#pragma once
// The toolkit's calls of the layers above it: the button prompts' drawing into the menu's draw
// list (ui/ui_prompt_draw.cpp) with the menus' text and key caps, in the menus' lettering and
// prompt mode. A table the menus fill (menus_connect, menus/menus_connect.cpp), each field named
// as the routine (or word) it stands for. Null until then. Main thread.
#include <stdint.h>

#include "ui/ui_letters.h"

struct UiDrawList;

struct UiHooks {
    // The menus' pixel text and key caps (menus/menu_text.h): a text drawn and measured, a cap
    // drawn and measured in the menu's prompt mode.
    int (*menu_draw_text_at)(const char* utf8, int x, int centre_y);
    int (*menu_text_width)(const char* utf8);
    int (*menu_draw_key_cap)(int x, int y, int height, int32_t buttons, const char* key_text);
    int (*menu_key_cap_width)(int height, int32_t buttons, const char* key_text);
    // The words of the menus the prompts read and set: the menu's draw list
    // (MenuDrawState.list), the icon-shadow switch, the pixel text's lettering, colour and
    // no-capitals switch (MenuPixelText) and the prompt mode (MenuState.pad_prompts).
    UiDrawList* menu_draw_state_list;
    const int32_t* menu_icon_shadow;
    const UiFont* menu_pixel_text_font;
    uint32_t* menu_pixel_text_colour;
    const int32_t* menu_pixel_text_no_capitals;
    int32_t* menu_state_pad_prompts;
};
extern UiHooks ui_hooks;
