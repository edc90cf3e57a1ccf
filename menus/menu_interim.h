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
