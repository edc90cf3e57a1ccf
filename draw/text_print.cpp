// The print context: the plain 8 x 8 cell printer. Each byte of a text is one cell of the font
// strip (128 cells of 8 x 8 stacked along v), drawn as a sprite quad through the batcher's sprite
// path. Main thread (the game's fiber).
#include "draw/text.h"
#include "draw/capture.h"
#include "draw/draw2d.h"
#include "draw/front_end.h"
#include "runtime/gmem_places.h"
#include "base/log.h"
#include <string.h>

// The returned pointer is a view into game memory, not a copy, so the cursor, colour and flags
// carry over from one call to the next.
PrintContext* text_print_context(void) {
    return reinterpret_cast<PrintContext*>(gmem_print_context());
}

// The upper 16 bits of a float, and the float they stand for.
static uint16_t upper_half(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return uint16_t(bits >> 16);
}
static float from_upper_half(uint16_t h) {
    // The lower 16 bits come back as zero, so the round trip is exact only for values that need at
    // most 8 significant bits.
    const uint32_t bits = uint32_t(h) << 16;
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

static float read_f32(const uint8_t* p) {
    float f;
    memcpy(&f, p, sizeof f);
    return f;
}
static int32_t read_i32(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Clears the whole context first, so any cursor, margin, colour or wrap flag set earlier is lost.
// The zeroed list_switch leaves text_print on the translucent list.
void text_print_init(void) {
    PrintContext* c = text_print_context();
    memset(c, 0, sizeof *c);
    c->cell_width = 8;
    c->line_height = 8;
    c->one = 1.0f;
    c->cell_step = 1.0f / 128.0f;
    c->colour = 0xFFFFFFFFu;
    // There are 257 entries because byte b needs edges b and b + 1, up to 256 for b = 255. Each i
    // / 128 in this range fits in 8 significant bits, so its upper half loses nothing: 65 / 128
    // stays 0.5078125.
    for (int i = 0; i <= 256; ++i)
        c->cells[i] = upper_half(float(i) * c->cell_step);

    GameRef data;
    memcpy(&data, gmem_debug_font_pixels(), sizeof data);
    c->font.descriptor.width = int16_t(PRINT_FONT_WIDTH);
    c->font.descriptor.height = int16_t(PRINT_FONT_HEIGHT);
    c->font.descriptor.kind = int32_t(PRINT_FONT_KIND);
    c->font.descriptor.data = data;
    c->font.descriptor.item = 0;
    c->font.record = draw_texture_slot_alloc();
    uint32_t texture_word = 0;
    // Without a record the words are still filled in, with a texture word of 0. A failed load is
    // only logged, and the word is still taken from the record.
    if (c->font.record < 0) {
        log_line("text: no texture record for the print font");
    } else {
        if (draw_texture_load(&c->font.descriptor, c->font.record, data ? deref(data) : nullptr))
            log_line("text: the print font's texture could not be made");
        draw_texture_words(c->font.record);
        texture_word = draw_texture_record(c->font.record)->texture_word;
    }
    c->words[0] = PRINT_PCW;
    c->words[1] = PRINT_ISP;
    c->words[2] = PRINT_TSP;
    c->words[3] = texture_word;
}

// Makes a line end in text_print return to the margin last set by text_print_at_cell instead of to
// x = 0.
void text_print_wrap_on(void) {
    text_print_context()->flags |= PRINT_WRAP_TO_MARGIN;
}

void text_print_at_cell(int32_t column, int32_t row) {
    PrintContext* c = text_print_context();
    const float* viewport = reinterpret_cast<const float*>(gmem_viewport_rect()); // width, height, left, top
    float x, y;
    if (read_i32(gmem_print_mode())) {
        int16_t display_height;
        memcpy(&display_height, gmem_display_state() + 6, sizeof display_height);
        // The turned layout, which text_print undoes. With a 640 wide viewport at 0, 0 and a
        // display height of 480, row 0 gives y = 480 - 640 = -160, and text_print then finds X =
        // 480 - 8 + 160 = 632, the viewport's rightmost cell.
        x = float(column * c->cell_width) + viewport[3];
        y = float(row * c->line_height) + float(display_height) - viewport[2] - viewport[0];
    } else {
        x = float(column * c->cell_width) + viewport[2];
        y = float(row * c->line_height) + viewport[3];
    }
    c->x = c->margin_x = draw_float_to_int(x);
    c->y = draw_float_to_int(y);
}

int text_print(const char* text) {
    if (!text) return 0;
    PrintContext* c = text_print_context();
    const uint32_t list = c->list_switch ? LIST_OPAQUE : LIST_TRANSLUCENT;
    RenderState state;
    draw_decode_header(&state, int32_t(list), c->words);
    const uint32_t colour = c->colour;
    // The top byte goes first: 0xFF800000 becomes {1.0, 0.502, 0.0, 0.0}.
    const float face[4] = {float(colour >> 24) / 255.0f, float((colour >> 16) & 0xFF) / 255.0f,
                           float((colour >> 8) & 0xFF) / 255.0f, float(colour & 0xFF) / 255.0f};
    draw_set_face_colours(list, face, nullptr);
    const float depth = read_f32(gmem_cell_text_depth());
    const int rotated = read_i32(gmem_print_mode()) != 0;
    int16_t display_height;
    memcpy(&display_height, gmem_display_state() + 6, sizeof display_height);
    int drawn = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        const uint8_t b = *p;
        if (b == ' ') {
            c->x += c->cell_width;
            continue;
        }
        // Only '\n' moves down, while both return to the left, so "\r\n" advances a single line.
        if (b == '\n' || b == '\r') {
            if (b == '\n') c->y += c->line_height;
            c->x = (c->flags & PRINT_WRAP_TO_MARGIN) ? c->margin_x : 0;
            continue;
        }
        if (state.sprite) {
            // For 'A' (65) the strip is read from v = 65 / 128 to 66 / 128.
            const float top = from_upper_half(c->cells[b]), bottom = from_upper_half(c->cells[b + 1]);
            const float x = float(c->x), y = float(c->y);
            const float w = float(c->cell_width), h = float(c->line_height);
            CaptureVertex v[4];
            if (rotated) {
                // A quarter turn: the text runs down the screen, so the cursor's x becomes the
                // screen's y, and each glyph's top edge lies on the right, at X + h.
                const float X = float(display_height) - h - y;
                v[0] = {X, x, depth, 0.0f, bottom, colour, 0};
                v[1] = {X + h, x, depth, 0.0f, top, colour, 0};
                v[2] = {X, x + w, depth, 1.0f, bottom, colour, 0};
                v[3] = {X + h, x + w, depth, 1.0f, top, colour, 0};
            } else {
                v[0] = {x, y, depth, 0.0f, top, colour, 0};
                v[1] = {x + w, y, depth, 1.0f, top, colour, 0};
                v[2] = {x, y + h, depth, 0.0f, bottom, colour, 0};
                v[3] = {x + w, y + h, depth, 1.0f, bottom, colour, 0};
            }
            draw_capture_sprite(&state, v);
            ++drawn;
        }
        // The cursor moves on even when the header is not a sprite and nothing was drawn, so the
        // layout does not depend on the drawing.
        c->x += c->cell_width;
    }
    return drawn;
}
