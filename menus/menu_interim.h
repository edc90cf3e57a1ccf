#pragma once
// Interim menu answers, set by tests, with the calls received. Goes with menu_interim.cpp
// when the menus land.

struct MenuInterim {
    int is_open;
    int field_active;
    int field_key_takes;
    int card_open;
    int card_key_takes;
    int card_char_takes;
    int field_key_calls;
    int card_key_calls;
    int card_char_calls;
    int card_char_last;
};
extern MenuInterim menu_interim;

// The frame loop's menu calls: answers set by tests and the calls received.
#include <stdint.h>
struct UiDrawList;
struct MenuLoopInterim {
    void (*trace)(const char* call); // told every call's name, when set
    uint32_t actions;                // menu_input_step's answer, given once (then 0)
    uint32_t background_actions;     // menu_background_actions' answer, given once
    int background_countdown;
    int visible;
    int selected_slot;
    int game_runs_beneath;
    UiDrawList* draw_list;           // menu_draw_frame's answer
    int draw_calls;
    int slot_saved;                  // the last slot menu_note_slot_saved was told, -1 none
    int options_at_sub_item;         // the last menu_open_options flag
    int card_place_calls;
    char card_place[32];             // the place text of the last report_card_open
    int card_width, card_height;
};
extern MenuLoopInterim menu_loop_interim;
