#pragma once
// What the menus ask of the game's layers: a record of entry points that the start-up fills
// (app_connect_menu_game, shell/app_connect.h) and the menus call through. Each field either
// goes up a layer (the game flow's fade hold, rankings, mode select, training entry and training
// rows' checks, which the menus cannot link) or is a seam of a test program that catches or
// fakes the routine where the real one cannot show what the test checks: the menu sound, whose
// calls online_lobby_ui_tests catch (the lobby pages' sounds in their order); the music, whose
// track menus_tests and lobby_pages_tests catch; for menus_tests the training's extra reversal
// actions (the game's table, zero in this build) and the game picture's rectangle the report's
// screenshot is cropped to (rectangles paint never gives). The menus call every other routine of
// the game's layers directly.
// A part left unset answers 0 or null and does nothing. Main thread.
#include <stdint.h>

#include "runtime/game.h"
#include "runtime/gmem.h"

struct MenuGameHooks {
    void (*sound)(int n);                  // gsnd_menu_sound
    void (*music_play)(int track);         // gsnd_music_play: the track at full level while music is on
    void (*rankings_set_defaults)(void);   // the game flow's
    void (*set_fade_hold)(int32_t frames); // scene_set_fade_hold
    int (*mode_select_shown)(void);        // flow_menu_is_choosing
    void (*enter_training)(int32_t sides); // flow_enter_training: training for the entering sides
    // training_value_blocked: non-zero when the value may not be chosen on that training row
    // for the fighter of that side.
    int (*value_blocked)(const uint8_t* training, int32_t kind, int32_t value, int32_t side);
    // training_extra_action (game/training/training.h): the n-th extra reversal action of a
    // fighter, null past the last.
    const int8_t* (*training_extra_action)(int fighter, int n);
    // paint_game_picture_rect, for the report's screenshot (menus/report_send.cpp).
    void (*game_picture_rect)(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
};
extern MenuGameHooks menu_game_hooks;

// A place of game memory, or null while the memory is not there (then nothing is read).
inline uint8_t* menu_game_place(uint8_t* (*place)(void)) {
    return gmem_base() ? place() : nullptr;
}
inline uint8_t* menu_game_port_request(void) {
    return menu_game_place(gmem_port_request);
}
inline uint8_t* menu_game_training(void) {
    return menu_game_place(gmem_training);
}
inline uint8_t* menu_game_training_extra(void) {
    return menu_game_place(gmem_training_extra);
}
inline uint8_t* menu_game_records_loaded(void) {
    return menu_game_place(gmem_records_loaded);
}
inline uint8_t* menu_game_settings(void) {
    return menu_game_place(gmem_settings);
}
inline uint8_t* menu_game_state(void) {
    return gmem_base() ? reinterpret_cast<uint8_t*>(game_state()) : nullptr;
}
inline uint8_t* menu_game_fighter(int side) {
    return gmem_base() ? gmem_fighter(side & 1) : nullptr;
}
inline int menu_game_value_blocked(int kind, int value, int side) {
    uint8_t* training = menu_game_training();
    return training && menu_game_hooks.value_blocked
               ? menu_game_hooks.value_blocked(training, kind, value, side)
               : 0;
}
inline void menu_game_sound(int n) {
    if (menu_game_hooks.sound) menu_game_hooks.sound(n);
}
inline void menu_game_rankings_set_defaults(void) {
    if (menu_game_hooks.rankings_set_defaults) menu_game_hooks.rankings_set_defaults();
}
inline void menu_game_set_fade_hold(int32_t frames) {
    if (menu_game_hooks.set_fade_hold) menu_game_hooks.set_fade_hold(frames);
}
