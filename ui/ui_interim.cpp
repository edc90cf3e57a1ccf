// Interim: replaced by the HUD's chat panel and FPS counter.
#include "ui/hud.h"
#include "ui/ui_interim.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"

UiInterim ui_interim;

int hud_chat_key_down(int key) {
    ui_interim.chat_key_down_calls++;
    ui_interim.chat_key_down_last = key;
    return ui_interim.chat_key_down_takes;
}
int hud_chat_key(int key) {
    ui_interim.chat_key_calls++;
    ui_interim.chat_key_last = key;
    return ui_interim.chat_key_takes;
}
int hud_chat_char(int character) {
    ui_interim.chat_char_calls++;
    ui_interim.chat_char_last = character;
    return ui_interim.chat_char_takes;
}
int hud_chat_open(void) {
    return ui_interim.chat_open;
}
void hud_fps_note_frame(double ms) {
    ui_interim.fps_calls++;
    ui_interim.fps_last_ms = ms;
}

// Interim: replaced by the toolkit's draw lists and glyph sheet. The generation stays 0 until
// tests set ui_interim.generation, and a list counts as current as ui_list_current says.
static const UiTextureHooks* g_texture_hooks;

uint32_t ui_generation(void) {
    return ui_interim.generation;
}

const UiDrawList* ui_list_current(const UiDrawList* list) {
    if (!list) return nullptr;
    if (list->generation == ui_interim.generation) return list;
    const UiDrawList* kept = list->kept;
    if (kept && kept->vertex_count > 0 && kept->generation == ui_interim.generation) return kept;
    return nullptr;
}

void ui_set_texture_hooks(const UiTextureHooks* hooks) {
    g_texture_hooks = hooks;
}

const UiTextureHooks* ui_texture_hooks(void) {
    return g_texture_hooks;
}
