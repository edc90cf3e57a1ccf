// Interim: replaced by the HUD's chat panel, FPS counter and panels.
#include "ui/hud.h"
#include "ui/ui_interim.h"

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

// ---- The frame loop's HUD calls.
#include <stdio.h>

HudInterim hud_interim;

static void hud_told(const char* call) {
    if (hud_interim.trace) hud_interim.trace(call);
}

void hud_pass_step(void) {
    hud_told("hud_pass_step");
}
int hud_online_overlay_open(void) {
    return hud_interim.online_overlay_open;
}
void hud_draw_panels(int) {
    hud_interim.panels_drawn++;
    hud_told("hud_draw_panels");
}
void hud_freeze_notice(int, int frozen) {
    hud_interim.freeze_notice = frozen;
}
void hud_show_banner(const char* text) {
    snprintf(hud_interim.banner, sizeof hud_interim.banner, "%s", text ? text : "");
    hud_interim.banners++;
    hud_told("hud_show_banner");
}
void hud_takeover_banner(int, int countdown, int) {
    hud_interim.takeover_countdown = countdown;
}
void hud_takeover_notice(int, int running) {
    hud_interim.takeover_running = running;
}

// ---- Text fields and button prompts: no editing keys and no pictures yet (the menus draw
// their key caps themselves); the prompts' key names are the controls' names.
#include "shell/cfg.h"
#include "ui/ui_field.h"
#include "ui/ui_prompts.h"

int ui_field_key(UiTextCursor*, char*, int, int) {
    return 0;
}
int ui_clipboard_read_wide(wchar_t*, int) {
    return 0;
}
const UiIcon* ui_pad_button_picture(int32_t) {
    return nullptr;
}
const UiIcon* ui_key_picture(const char*) {
    return nullptr;
}
void ui_icon_draw(const UiIcon*, double, double, double, double, int) {}

const char* ui_prompt_key_text(int kind, const char* fallback) {
    static char ring[32][32];
    static int next;
    const int32_t key = input_prompt_key(kind);
    if (!key) return fallback;
    char* out = ring[next];
    next = (next + 1) % 32;
    snprintf(out, sizeof ring[0], "%s", input_key_name(key));
    return out;
}

const char* ui_prompt_keys_text(int kind, int second_kind, const char* fallback) {
    static char ring[16][32];
    static int next;
    const int32_t first = input_prompt_key(kind), second = input_prompt_key(second_kind);
    if (!first || !second) return fallback;
    char a[32], b[32];
    snprintf(a, sizeof a, "%.31s", input_key_name(first));
    snprintf(b, sizeof b, "%.31s", input_key_name(second));
    char* out = ring[next];
    next = (next + 1) % 16;
    snprintf(out, sizeof ring[0], "%s\t%s", a, b);
    return out;
}
