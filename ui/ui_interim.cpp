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

// ---- The frame loop's HUD calls.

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

// ---- The HUD driver's data panels not drawn yet: nothing is shown. The online panels' row
// tells the trace, so that the frame loop's tests see the driver run.
void hud_online_panels(int) {
    hud_told("hud_online_panels");
}
void hud_chat_panel(int) {}
