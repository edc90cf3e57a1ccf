// Interim: replaced by the HUD's chat panel and FPS counter.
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
