#pragma once
// Interim HUD answers, set by tests, with the calls it received. Goes with ui_interim.cpp
// when the HUD lands.
#include <stdint.h>

struct UiInterim {
    int chat_key_down_takes; // answer of hud_chat_key_down
    int chat_key_takes;      // answer of hud_chat_key
    int chat_char_takes;     // answer of hud_chat_char
    int chat_open;           // answer of hud_chat_open
    int chat_key_down_calls;
    int chat_key_down_last;
    int chat_key_calls;
    int chat_key_last;
    int chat_char_calls;
    int chat_char_last;
};
extern UiInterim ui_interim;

// The frame loop's HUD calls: answers and what they were told.
struct HudInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int online_overlay_open;         // hud_online_overlay_open's answer
};
extern HudInterim hud_interim;
