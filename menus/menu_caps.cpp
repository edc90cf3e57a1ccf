// Key caps: every key or button the menus name, as the button prompts' picture when there is
// one, else a cap drawn by the program (a coloured disc for the face buttons and stick clicks,
// a dark rounded cap with its caption for anything else); their canvas forms; the key-hint bar.
#include "menus/menu_text.h"

#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "menus/menu_draw.h"
#include "menus/menu_list.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "base/cfg.h"
#include "menus/menu_shell.h"
#include "ui/ui_canvas.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_prompts.h"

namespace {

// One painted shape with the values that produced it: both sides, the pen's width in pixels, the
// disc flag and two colours as 0xRRGGBB. Together these are the cache key, so anything new that
// changes the painting has to become a field here and be compared in menu_cap_shape_picture as
// well.
struct CapShape {
    int width, height, pen_width, disc;
    uint32_t fill, pen;
    UiPicture picture;
};

// count grows until the slots are full; from then on each new shape overwrites the slot in
// `oldest`. Replacement goes by order of painting, not by last use.
struct CapCache {
    CapShape shapes[MENU_CAP_SHAPES];
    int count;
    int oldest; // the slot a new shape takes once all are used
};
CapCache g_caps;

// DARK_CAPTION is also a marker: menu_draw_drawn_cap compares the caption colour with it to choose
// the outline, so a different dark value would get the light outline.
const uint32_t CAP_FILL = 0x2E2E38, CAP_CAPTION = 0xEBEBF0, CAP_PEN = 0xC8C8D2, DARK_CAPTION = 0x141414;

int pad_mode(void) {
    return menu_state.pad_prompts;
}

// Whole masks are compared, so a value holding two buttons, such as PAD_UP | PAD_DOWN, is not a
// disc.
int is_disc(int32_t buttons) {
    return buttons == PAD_LS || buttons == PAD_RS || buttons == PAD_A || buttons == PAD_B ||
           buttons == PAD_X || buttons == PAD_Y;
}

// The stick clicks reach `default`: they are discs too, but keep the dark fill and light caption
// of an ordinary cap.
void disc_colours(int32_t buttons, uint32_t* fill, uint32_t* caption) {
    switch (buttons) {
    case PAD_A:
        *fill = 0x60B23E, *caption = DARK_CAPTION;
        break;
    case PAD_B:
        *fill = 0xDE3E30, *caption = DARK_CAPTION;
        break;
    case PAD_X:
        *fill = 0x2A78DC, *caption = DARK_CAPTION;
        break;
    case PAD_Y:
        *fill = 0xF0BE1E, *caption = DARK_CAPTION;
        break;
    default:
        *fill = CAP_FILL, *caption = CAP_CAPTION;
        break;
    }
}

// A keyboard key's caption: its text with the first letter made upper case.
void key_caption(const char* text, char* out, int size) {
    // A null text gives an empty caption, and a long one is cut to size - 1 bytes.
    snprintf(out, (size_t)size, "%s", text ? text : "");
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = (char)(out[0] - 'a' + 'A');
}

// The two names of a pair (split at the tab).
int split_pair(const char* text, char* first, char* second, int size) {
    // Only the first tab splits: "A\tB\tC" gives "A" and "B\tC", and the recursion in cap_width
    // and draw_cap then splits the second part again. Without a tab neither output is written, so
    // they may be read only after a result of 1.
    const char* tab = text ? strchr(text, '\t') : nullptr;
    if (!tab) return 0;
    snprintf(first, (size_t)size, "%.*s", (int)(tab - text), text);
    snprintf(second, (size_t)size, "%s", tab + 1);
    return 1;
}

// The caps' lettering for a height: the menu face at 0.55 of it, made current for a call.
struct CapLettering {
    // The copy is taken before the font changes, and the destructor puts it back on every way out.
    // An object of this type must therefore outlive all measuring and drawing of the caption.
    MenuPixelText saved;
    explicit CapLettering(int height) : saved(menu_pixel_text) {
        // The size is rounded to whole pixels: a cap 40 high asks for 22, passed as -22.
        menu_pixel_text.font = ui_font(0, -(int)lround(height * 0.55), 0);
    }
    ~CapLettering() {
        menu_pixel_text.font = saved.font;
        menu_pixel_text.colour = saved.colour;
        menu_pixel_text.effect = saved.effect;
        menu_pixel_text.no_capitals = saved.no_capitals;
    }
};

// A third of the height is left free on each side of the caption, and the cap is never narrower
// than it is high. For h = 30 a caption of 14 gives 14 + 20 = 34, while one of 5 gives 25 and is
// raised to 30.
int caption_cap_width(int h, const char* caption) {
    const int w = menu_text_width(caption) + 2 * h / 3;
    return w > h ? w : h;
}

// Has to take the same decisions in the same order as draw_cap (pair, picture, disc, caption),
// because layouts measured here are filled there. The caption is measured in the current font, so
// a CapLettering must be in force.
int cap_width(int h, int32_t buttons, const char* text) {
    char first[64], second[64];
    // Pairs exist only in keyboard text; in pad mode the text is not looked at. Two square keys at
    // h = 32 take 32 + 4 + 32 = 68.
    if (!pad_mode() && split_pair(text, first, second, sizeof first))
        return cap_width(h, buttons, first) + h / 8 + cap_width(h, buttons, second);
    if (pad_mode() ? ui_pad_button_picture(buttons) != nullptr : ui_key_picture(text) != nullptr) return h;
    char caption[64];
    if (pad_mode()) {
        if (is_disc(buttons)) return h;
        menu_pad_button_caption(buttons, caption, sizeof caption);
    } else {
        key_caption(text, caption, sizeof caption);
    }
    return caption_cap_width(h, caption);
}

// Draws with the top left corner at x, y and returns the width used, which callers add to their
// pen position.
int draw_cap(int x, int y, int h, int32_t buttons, const char* text) {
    char first[64], second[64];
    if (!pad_mode() && split_pair(text, first, second, sizeof first)) {
        // The second key starts after the real width of the first, since a captioned key can be
        // wider than h.
        const int a = draw_cap(x, y, h, buttons, first);
        const int b = draw_cap(x + a + h / 8, y, h, buttons, second);
        return a + b + h / 8;
    }
    const UiIcon* icon = pad_mode() ? ui_pad_button_picture(buttons) : ui_key_picture(text);
    if (icon) {
        // Up and down together share one picture, which prompt style 0 needs turned; other masks
        // and styles draw theirs as it is.
        const int turn = pad_mode() && buttons == (PAD_UP | PAD_DOWN) && shell_prompt_style() == 0;
        ui_icon_draw(icon, x, y, h, h, turn ? UI_PICTURE_TURN : 0);
        return h;
    }
    char caption[64];
    // Keyboard caps keep these colours; only a pad disc replaces them.
    uint32_t fill = CAP_FILL, caption_colour = CAP_CAPTION;
    int disc = 0;
    if (pad_mode()) {
        menu_pad_button_caption(buttons, caption, sizeof caption);
        disc = is_disc(buttons);
        if (disc) disc_colours(buttons, &fill, &caption_colour);
    } else {
        key_caption(text, caption, sizeof caption);
    }
    return menu_draw_drawn_cap(x, y, h, caption, fill, caption_colour, disc);
}

} // namespace

// Directions and stick clicks have fixed captions here; any other mask, combinations included,
// takes its name from input_pad_button_name in capitals.
void menu_pad_button_caption(int32_t buttons, char* out, int size) {
    const char* fixed = nullptr;
    switch (buttons) {
    case PAD_UP:
        fixed = "↑";
        break;
    case PAD_DOWN:
        fixed = "↓";
        break;
    case PAD_LEFT:
        fixed = "←";
        break;
    case PAD_RIGHT:
        fixed = "→";
        break;
    case PAD_LS:
        fixed = "L3";
        break;
    case PAD_RS:
        fixed = "R3";
        break;
    case PAD_LS_UP:
        fixed = "LS↑";
        break;
    case PAD_LS_DOWN:
        fixed = "LS↓";
        break;
    case PAD_LS_LEFT:
        fixed = "LS←";
        break;
    case PAD_LS_RIGHT:
        fixed = "LS→";
        break;
    default:
        break;
    }
    if (fixed) {
        snprintf(out, (size_t)size, "%s", fixed);
        return;
    }
    snprintf(out, (size_t)size, "%s", input_pad_button_name(buttons));
    // Only ASCII a to z change, so the bytes of a multi-byte UTF-8 character pass through
    // untouched.
    for (char* p = out; *p; p++)
        if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
}

int menu_key_cap_width(int height, int32_t buttons, const char* key_text) {
    // Lives until the return, so the width is measured in the same lettering that
    // menu_draw_key_cap draws with.
    CapLettering lettering(height);
    return cap_width(height, buttons, key_text);
}

int menu_draw_key_cap(int x, int y, int height, int32_t buttons, const char* key_text) {
    CapLettering lettering(height);
    return draw_cap(x, y, height, buttons, key_text);
}

// Draws shape and caption without choosing a font: the caption uses whatever face is current,
// which draw_cap's callers set through CapLettering. Returns the width, h for a disc.
int menu_draw_drawn_cap(int x, int y, int h, const char* caption, uint32_t fill, uint32_t caption_colour,
                        int disc) {
    const int w = disc ? h : caption_cap_width(h, caption);
    // A dark caption marks a coloured face button, whose outline takes the fill colour and so
    // disappears; other caps get the light outline.
    const uint32_t pen = caption_colour == DARK_CAPTION ? fill : CAP_PEN;
    // The outline is 1 pixel below a height of 25 and 2 from there on. If no picture can be made
    // the caption is still drawn, and the returned width stays the same.
    const UiPicture picture = menu_cap_shape_picture(w, h, fill, pen, h < 25 ? 1 : 2, disc);
    if (picture) ui_draw_picture(&menu_draw_state.list, picture, x, y, x + w, y + h, 0xFFFFFFFF, 0);
    const MenuPixelText saved = menu_pixel_text;
    menu_pixel_text.colour = ui_rgba(caption_colour, 255);
    menu_pixel_text.effect = 0;
    const int cw = menu_text_width(caption);
    // Centred by its measured width: a caption of 14 in a cap of 34 starts 10 pixels in.
    menu_draw_text_at(caption, x + (w - cw) / 2, y + h / 2);
    menu_pixel_text.colour = saved.colour;
    menu_pixel_text.effect = saved.effect;
    return w;
}

// GDI paints the shape into a bitmap cleared to a key colour; the key colour becomes
// transparent and every other pixel opaque.
static UiPicture paint_shape(int width, int height, uint32_t fill, uint32_t pen_colour, int pen_width,
                             int disc) {
    // The screen's DC serves only as the model for the memory DC, so it is released at once,
    // before any early return.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc) return 0;
    void* bits = nullptr;
    HBITMAP bitmap = ui_dib_section(dc, width, height, &bits);
    UiPicture picture = 0;
    if (bitmap && bits) {
        HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
        const COLORREF key = RGB(1, 0, 1);
        uint32_t* pixels = static_cast<uint32_t*>(bits);
        // Whatever GDI leaves untouched keeps this value and is later read as outside the shape. A
        // fill or pen of 0x010001 would vanish with it.
        for (int i = 0; i < width * height; i++)
            pixels[i] = 0x010001;
        // COLORREF holds red in its lowest byte, the reverse of the 0xRRGGBB used here, so
        // 0x2E2E38 becomes 0x382E2E.
        auto colorref = [](uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); };
        HBRUSH brush = CreateSolidBrush(colorref(fill));
        HPEN pen = CreatePen(PS_SOLID, pen_width, colorref(pen_colour));
        HGDIOBJ old_brush = SelectObject(dc, brush);
        HGDIOBJ old_pen = SelectObject(dc, pen);
        if (disc)
            Ellipse(dc, 0, 0, width, height);
        else
            RoundRect(dc, 0, 0, width, height, height, height);
        // GDI may batch its drawing; without the flush the loop below could read pixels before the
        // shape has reached the bitmap's memory.
        GdiFlush();
        (void)key;
        // GDI's plain shapes do not set the alpha byte, so it is masked off for the comparison and
        // then written here: 0 for the key colour, 0xFF for the rest.
        for (int i = 0; i < width * height; i++)
            pixels[i] = (pixels[i] & 0xFFFFFF) == 0x010001 ? 0 : 0xFF000000u | (pixels[i] & 0xFFFFFF);
        picture = ui_picture_add(width, height, pixels);
        // The old objects go back first, because a pen, brush or bitmap must not be deleted while
        // it is selected into a DC.
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_bitmap);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// Returns the cached picture for these exact values or paints and stores one. The cache owns the
// handle and may free it when a later shape takes the slot, so callers ask again for each draw
// instead of keeping it.
UiPicture menu_cap_shape_picture(int width, int height, uint32_t fill, uint32_t pen, int pen_width,
                                 int disc) {
    // The upper limits also keep width * height, at most 16,777,216, well inside an int.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return 0;
    CapCache& cache = g_caps;
    for (int i = 0; i < cache.count; i++) {
        const CapShape& s = cache.shapes[i];
        if (s.width == width && s.height == height && s.pen_width == pen_width && s.disc == disc &&
            s.fill == fill && s.pen == pen)
            return s.picture;
    }
    const UiPicture picture = paint_shape(width, height, fill, pen, pen_width, disc);
    // A failure is not stored, so the next request for the shape tries again.
    if (!picture) return 0;
    int slot = cache.count;
    if (cache.count < MENU_CAP_SHAPES) {
        cache.count++;
    } else {
        // All slots are used: the oldest shape's picture goes, so that handles never run out.
        slot = cache.oldest;
        ui_picture_free(cache.shapes[slot].picture);
        // Slots are replaced in the order they were filled: 0 first, then 1, and back to 0 after
        // the last.
        cache.oldest = (cache.oldest + 1) % MENU_CAP_SHAPES;
    }
    cache.shapes[slot] = CapShape{width, height, pen_width, disc, fill, pen, picture};
    return picture;
}

void menu_caps_reset_for_tests(void) {
    g_caps = CapCache{};
}

// ---- The fixed action keys of the REPLAYS and online pages.

double menu_draw_action_key(UiDrawList* list, int action, double x, double y, double height) {
    // Both arrays are indexed by action and must stay parallel: action 0 pairs prompt kind 8 with
    // PAD_A. An action outside 0 to 7 falls back to kind 4 for key and button alike.
    static const int keys[8] = {8, 9, 5, 6, 12, 7, 13, 10};
    static const int32_t pads[8] = {PAD_A, PAD_B, PAD_X, PAD_Y, PAD_LB, PAD_RB, PAD_LT, PAD_RT};
    const int known = action >= 0 && action < 8;
    const char* key = menu_prompt_key(known ? keys[action] : 4);
    const int32_t pad = known ? pads[action] : input_prompt_pad_button(4);
    const int h = (int)lround(height);
    // A null list asks for the width alone, in the same whole-pixel height the drawing uses.
    if (!list) return menu_key_cap_width(h, pad, key);
    const int saved = menu_icon_shadow;
    menu_icon_shadow = 1;
    // y is the cap's middle: with y = 100 and a height of 30 the cap starts at 85. The shadow flag
    // is global, hence saved and restored around the call.
    const int w = menu_draw_key_cap((int)lround(x), (int)lround(y) - h / 2, h, pad, key);
    menu_icon_shadow = saved;
    return w;
}

// ---- Canvas forms.

double menu_canvas_key_width(const UiCanvas* c, int32_t buttons, const char* key_text, double height) {
    // Caps are sized in whole pixels, then the width is divided back into canvas units. A height
    // of 15 at scale 1.5 is 22.5, rounded to 23 pixels, so a square cap measures about 15.33
    // units, not 15.
    const int h = (int)lround(height * c->scale);
    return menu_key_cap_width(h, buttons, key_text) / c->scale;
}

double menu_draw_canvas_key(const UiCanvas* c, int32_t buttons, const char* key_text, double x,
                            double centre_y, double height) {
    const int h = (int)lround(height * c->scale);
    // The position is scaled and offset before rounding, so the cap lands on whole pixels.
    const int px = (int)lround(c->scale * x + c->origin_x);
    const int py = (int)lround(c->scale * centre_y + c->origin_y) - h / 2;
    const int saved = menu_icon_shadow;
    menu_icon_shadow = 1;
    const int w = menu_draw_key_cap(px, py, h, buttons, key_text);
    menu_icon_shadow = saved;
    return w / c->scale;
}

double menu_key_hint_width(const UiCanvas* c, const KeyHint* hint, double height) {
    double w = menu_canvas_key_width(c, hint->pad, hint->key ? hint->key : "", height);
    if (pad_mode() && hint->pad2) {
        // The gap is an eighth of the rounded height, exactly as key_and_label computes it; using
        // the unrounded height would make measured and drawn widths drift apart.
        const double cap = lround(height * c->scale) / c->scale;
        w += cap / 8 + menu_canvas_key_width(c, hint->pad2, "", height);
    }
    return w;
}

// Drawing and measuring share this body so that both give caps + gap + label. With draw 0 the
// position, colour and shadow have no effect.
static double key_and_label(const UiCanvas* c, const KeyHint* hint, double x, double centre_y,
                            double cap_height, double label_size, double gap, uint32_t colour, int shadow,
                            int draw) {
    double caps = 0;
    if (draw) {
        const int saved = menu_icon_shadow;
        menu_icon_shadow = 1;
        caps = menu_draw_canvas_key(c, hint->pad, hint->key ? hint->key : "", x, centre_y, cap_height);
        if (pad_mode() && hint->pad2) {
            const double cap = lround(cap_height * c->scale) / c->scale;
            caps += cap / 8;
            caps += menu_draw_canvas_key(c, hint->pad2, "", x + caps, centre_y, cap_height);
        }
        menu_icon_shadow = saved;
    } else {
        caps = menu_key_hint_width(c, hint, cap_height);
    }
    char label[MENU_TITLE_SIZE];
    // Title case is applied after translation, to the words really shown, and both branches below
    // use the same result.
    menu_title_case(menu_translate(hint->label ? hint->label : ""), label, sizeof label);
    double text = 0;
    if (draw)
        text = ui_text(c, label_size, UI_STYLE_REGULAR, label, x + caps + gap, centre_y, colour, 255,
                       UI_ALIGN_LEFT, shadow, 0);
    else
        text = ui_text_width(c, label_size, UI_STYLE_REGULAR, label, 0);
    return caps + gap + text;
}

double menu_draw_key_and_label(const UiCanvas* c, const KeyHint* hint, double x, double centre_y,
                               double cap_height, double label_size, double gap, uint32_t colour,
                               int shadow) {
    return key_and_label(c, hint, x, centre_y, cap_height, label_size, gap, colour, shadow, 1);
}

double menu_key_and_label_width(const UiCanvas* c, const KeyHint* hint, double cap_height, double label_size,
                                double gap) {
    return key_and_label(c, hint, 0, 0, cap_height, label_size, gap, 0, 0, 0);
}

// ---- The key-hint bar.

const char* menu_prompt_key(int kind) {
    return ui_prompt_key_text(kind, "");
}

const char* menu_prompt_keys(int kind, int second_kind) {
    return ui_prompt_keys_text(kind, second_kind, "");
}

// A hint without a button in pad mode, or without key text in keyboard mode, takes no room at all.
// One table can thus hold hints meant for a single device.
static int skipped(const KeyHint* hint) {
    return pad_mode() ? hint->pad == 0 : !hint->key || !hint->key[0];
}

// The bar's hints drawn (draw 1) or measured from x: the width with the trailing size.
static int hints_pass(const KeyHint* hints, int count, int x, int y, int size, int draw) {
    int pen = x;
    for (int i = 0; i < count; i++) {
        const KeyHint* hint = &hints[i];
        if (skipped(hint)) continue;
        pen += draw ? menu_draw_key_cap(pen, y, size, hint->pad, hint->key ? hint->key : "")
                    : menu_key_cap_width(size, hint->pad, hint->key ? hint->key : "");
        if (pad_mode()) {
            // A gap is added only for a button that is present, so a hint with pad3 but no pad2
            // leaves no hole.
            for (int32_t more : {hint->pad2, hint->pad3}) {
                if (!more) continue;
                pen += size / 8;
                pen += draw ? menu_draw_key_cap(pen, y, size, more, "") : menu_key_cap_width(size, more, "");
            }
        }
        pen += size / 3;
        const char* label = menu_translate(hint->label ? hint->label : "");
        pen += draw ? menu_draw_text_at(label, pen, y + size / 2) : menu_text_width(label);
        // With size 24, a square cap and a label of 50, one hint advances 24 + 8 + 50 + 24 = 106.
        pen += size;
    }
    return pen - x;
}

void menu_draw_hints(const KeyHint* hints, int count, int x, int y, int size) {
    hints_pass(hints, count, x, y, size, 1);
}

int menu_hints_width(const KeyHint* hints, int count, int size) {
    // The last hint's trailing space is taken off again: the 106 above becomes 82.
    return hints_pass(hints, count, 0, 0, size, 0) - size;
}
