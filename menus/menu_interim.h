#pragma once
// Interim menu answers, set by tests, with the calls received. Goes with menu_interim.cpp
// when the report card, the training pages and the command list land.
#include <stdint.h>

struct MenuInterim {
    int card_open;
    int card_key_takes;
    int card_char_takes;
    int card_key_calls;
    int card_char_calls;
    int card_char_last;
};
extern MenuInterim menu_interim;

// The frame loop's menu calls still standing in: answers set by tests and the calls received.
struct MenuLoopInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int card_place_calls;
    char card_place[32]; // the place text of the last report_card_open
    int card_width, card_height;
};
extern MenuLoopInterim menu_loop_interim;

