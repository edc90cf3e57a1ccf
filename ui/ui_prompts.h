#pragma once
// Button prompts: the pictures of the keyboard's keys, the controllers' buttons, the motions
// and strengths in "data\ASSETS\icons.pak" (read on the first picture asked for and kept for
// the run), their scaled copies, and the texts of the menu prompts' keys. Main thread.
#include <stddef.h>
#include <stdint.h>

#include "ui/ui_picture.h"

// One picture of the pack: decoded on its first use (tried set then); pixels are 32-bit
// B8G8R8A8 words (0xAARRGGBB, not premultiplied), null until decoded or when decoding failed.
struct UiIcon {
    int32_t width, height;
    int32_t tried;
    uint32_t* pixels;
};

// What the prompts ask of the layers beside them, filled by the start-up
// (app_connect_layers): the textures' picture decoder with the main thread's imaging
// component (R, G, B, A bytes a pixel, malloc; null when it cannot decode) and the prompt
// style in use (0, 1 or 2: the three controller families). Unset: no picture decodes, style 0.
struct UiPromptHooks {
    uint32_t* (*decode_picture)(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height);
    int (*prompt_style)(void);
};
extern UiPromptHooks ui_prompt_hooks;

// The picture of a name (without its extension; exact, case-sensitive, first match), decoded
// on first use; null when the pack has no such picture or it does not decode. The first call
// of any lookup reads the pack ("buttons' pictures: none in data\ASSETS\icons.pak" once when
// it gives no entry). A name the pack lacks is logged once ("buttons' pictures: no picture
// <name> in data\ASSETS\icons.pak", the first 32 such names), as is a picture that does not
// decode.
const UiIcon* ui_button_picture(const char* name);
// A key's cap by its name ("keyboard_" and the name in lower case, or a renamed picture).
const UiIcon* ui_key_picture(const char* key_name);
// The decoded pixels of a name and their size; null when missing.
const uint32_t* ui_button_picture_pixels(const char* name, int32_t* width, int32_t* height);
// A controller button's picture (PadButtons bits) in the prompt style in use: left and right
// together, up and down together, or one button of the glyph table; null otherwise.
const UiIcon* ui_pad_button_picture(int32_t buttons);

enum { UI_ICONS_MAX = 256, UI_ICON_COPIES_MAX = 512 };

// A copy of the icon at width x height (flags UI_PICTURE_MIRROR, _FLIP, _TURN), premultiplied
// by area averaging, registered once and cached: when the cache holds UI_ICON_COPIES_MAX
// copies, all of them are freed first (their handles become invalid). 0 when the icon is
// null, the size not positive or the registration failed.
UiPicture ui_icon_picture(const UiIcon* icon, int32_t width, int32_t height, int flags);
// The copy's pixels as ui_icon_picture makes them (premultiplied 0xAARRGGBB words, width x
// height into out), without registering; for tests and for drawings that keep their own.
void ui_icon_scale(const UiIcon* icon, int32_t width, int32_t height, int flags, uint32_t* out);

// Draws the icon into the menu's draw list at the pixel rectangle (x, y, x + width,
// y + height) in white, flags as above; with the menu's icon-shadow switch on, with its two
// shadows first. Nothing for a width or height of 0 or less.
void ui_icon_draw(const UiIcon* icon, double x, double y, double width, double height, int flags);

// The prompt of one bound action (0-13) of a player (0 or 1) from the settings' key and pad
// bindings, in the menu's prompt drawing at (x, y) with the cap height size ("-" when neither
// is bound); with draw 0 it only measures. The width in pixels.
int ui_binding_prompt(int player, int action, int x, int y, int size, int draw);
// The prompt of a row (0-4) of the HELP page's training controls: its one or two actions
// joined by "+", or the right stick's two pictures. The width in pixels.
int ui_action_prompt(int player, int row, int x, int y, int size, int draw);
// The label of such a row (English).
const char* ui_action_prompt_label(int row);

// One entry of a key-hint bar: the pad buttons of its first cap (PadButtons bits, 0 none), the
// keyboard key's name (two names joined by a tab: two caps; empty: none), the label (English,
// translated when drawn) and further pad caps.
struct KeyHint {
    int32_t pad;
    const char* key;
    const char* label;
    int32_t pad2;
    int32_t pad3;
};

// The key name of a menu prompt kind's fixed key, or fallback when the kind has none; the text
// lives in a ring of 32 buffers of 32 bytes (valid for 32 more calls). The pair form joins two
// kinds' names with a tab (a ring of 16), or gives fallback when either has none.
const char* ui_prompt_key_text(int kind, const char* fallback);
const char* ui_prompt_keys_text(int kind, int second_kind, const char* fallback);

// Forgets the pack, the decoded icons and the copies (frees the copies' pictures), so that the
// next lookup reads the pack again (for tests).
void ui_prompts_reset_for_tests(void);
