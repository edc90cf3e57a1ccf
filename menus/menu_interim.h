#pragma once
// Interim menu answers, set by tests, with the calls received. Goes with menu_interim.cpp
// when the report card, the training pages, the command list and the online pages' glue land.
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
    uint32_t background_actions;     // menu_background_actions' answer, given once
    int card_place_calls;
    char card_place[32]; // the place text of the last report_card_open
    int card_width, card_height;
};
extern MenuLoopInterim menu_loop_interim;

// The pages still standing in: what they answer and count.
struct MenuPagesInterim {
    int pages_drawn[24]; // the pages of their own drawn, by page
    int hold_steps;
};
extern MenuPagesInterim menu_pages_interim;
