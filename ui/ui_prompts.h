#pragma once
// Button prompts: the pictures of the keyboard's keys and the controllers' buttons in the
// buttons' pack, and the texts of the menu prompts' keys. Main thread.
#include <stdint.h>

struct UiIcon;

// The picture of a controller button (PadButtons bits) in the prompt style in use, of a
// keyboard key by its name; null when there is none.
const UiIcon* ui_pad_button_picture(int32_t buttons);
const UiIcon* ui_key_picture(const char* key_name);
// Draws the icon into the menu's draw list at the pixel rectangle (x, y, x + width,
// y + height) in white, flags 1 mirror, 2 flip, 4 turn; with the menu's icon-shadow switch on,
// with its shadows first.
void ui_icon_draw(const UiIcon* icon, double x, double y, double width, double height, int flags);
// The key name of a menu prompt kind's fixed key, or fallback when the kind has none; the text
// lives in a ring of 32 buffers of 32 bytes. The pair form joins two kinds' names with a tab
// (a ring of 16).
const char* ui_prompt_key_text(int kind, const char* fallback);
const char* ui_prompt_keys_text(int kind, int second_kind, const char* fallback);
