// Interim: the least of the drawing side that the game's frame and the draw layers call and
// that is still to come (the text printer). Calls are told to draw_interim.trace.
#include "draw/text.h"
#include "draw/draw_interim.h"

DrawInterim draw_interim;

static void told(const char* call) {
    if (draw_interim.trace) draw_interim.trace(call);
}

void text_glyph_refresh(void) {
    told("text_glyph_refresh");
}
void text_glyph_cache_init(void) {
    told("text_glyph_cache_init");
}
int text_draw_entry(const TextEntry* entry, float depth) {
    told("text_draw_entry");
    if (draw_interim.entry) draw_interim.entry(entry, depth);
    return 0;
}
void text_reset_print(void) {
    told("text_reset_print");
}
int32_t text_decode_name(const uint8_t* name, char* out) {
    int32_t length = 0;
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<char>(name[i] + 32);
        if (name[i]) length = i + 1;
    }
    out[8] = 0;
    return length;
}
int text_draw_lettering(const char* text, float x, int align_right, float y, float size, float depth) {
    told("text_draw_lettering");
    if (draw_interim.lettering) return draw_interim.lettering(text, x, align_right, y, size, depth);
    return 0;
}
void text_show_pending_message(void) {
    told("text_show_pending_message");
}
