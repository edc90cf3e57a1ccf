#pragma once
// What the menus ask of the game's layers below the top (its memory, its sounds, the window's
// picture, the flow's fade hold and rankings, the replacement textures' drive): a record of
// entry points that the start-up fills (app_connect_menu_game, shell/app_connect.h) and the
// menus call through, so that the menus link the base library alone. A part left unset
// answers 0 or null and does nothing. Main thread.
#include <stdint.h>

struct UiDrawList;

struct MenuGameHooks {
    uint8_t* (*memory)(void);         // gmem_base: null until the game's memory is reserved
    uint8_t* (*port_request)(void);   // gmem_port_request: the screen-fade request record
    uint8_t* (*training)(void);       // gmem_training: the training table in force
    uint8_t* (*training_extra)(void); // gmem_training_extra: its defaults
    uint8_t* (*records_loaded)(void); // gmem_records_loaded
    void (*sound)(int n);             // gsnd_menu_sound
    void (*window_size)(int32_t* width, int32_t* height);
    void (*game_picture_rect)(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    void (*set_layer_pictures)(int32_t count, UiDrawList* const* pictures, const float* blur_radii,
                               const float* offsets, const float* opacities);
    void (*rankings_set_defaults)(void);
    void (*set_fade_hold)(int32_t frames); // scene_set_fade_hold
    const int32_t* replacement_drive;      // tex_replacement_drive: 0 unknown, 1 HDD, 2 SSD, 3 NVMe
    uint8_t* (*settings)(void);            // gmem_settings: the game's Settings record
    uint8_t* (*game_state)(void);          // the GameState record
    uint8_t* (*fighter)(int side);         // gmem_fighter (side 0 or 1)
    uint8_t* (*default_settings)(void);    // game_table_default_settings: the game's defaults
    uint8_t* (*name_table)(void);          // gmem_name_table: 8 bytes a fighter
    int32_t (*decode_name)(const uint8_t* name, char* out); // text_decode_name (out: 17 bytes)
    // training_value_blocked: non-zero when the value may not be chosen on that training row
    // for the fighter of that side.
    int (*value_blocked)(const uint8_t* training, int32_t kind, int32_t value, int32_t side);
    int (*mode_select_shown)(void); // flow_menu_is_choosing
    // wall_list: the choosable names of the Wallpapers folder, sorted, at most capacity.
    int32_t (*list_wallpapers)(char (*names)[260], int32_t capacity);
    // paint_set_placed_layer: the main menu's list as placed layer n.
    void (*set_placed_layer)(int32_t n, UiDrawList* picture, int shown, int32_t anchor, int32_t position,
                             int32_t alignment);
    void (*music_play)(int track);         // gsnd_music_play: the track at full level while music is on
    void (*enter_training)(int32_t sides); // flow_enter_training: training for the entering sides
    // training_extra_action (game/training/training.h): the n-th extra reversal action of a
    // fighter, null past the last.
    const int8_t* (*training_extra_action)(int fighter, int n);
};
extern MenuGameHooks menu_game_hooks;

// A place of game memory, or null while the memory is not there (then nothing is read).
inline uint8_t* menu_game_place(uint8_t* (*place)(void)) {
    return place && menu_game_hooks.memory && menu_game_hooks.memory() ? place() : nullptr;
}
inline uint8_t* menu_game_port_request(void) {
    return menu_game_place(menu_game_hooks.port_request);
}
inline uint8_t* menu_game_training(void) {
    return menu_game_place(menu_game_hooks.training);
}
inline uint8_t* menu_game_training_extra(void) {
    return menu_game_place(menu_game_hooks.training_extra);
}
inline uint8_t* menu_game_records_loaded(void) {
    return menu_game_place(menu_game_hooks.records_loaded);
}
inline uint8_t* menu_game_settings(void) {
    return menu_game_place(menu_game_hooks.settings);
}
inline uint8_t* menu_game_state(void) {
    return menu_game_place(menu_game_hooks.game_state);
}
inline uint8_t* menu_game_fighter(int side) {
    return menu_game_hooks.fighter && menu_game_hooks.memory && menu_game_hooks.memory()
               ? menu_game_hooks.fighter(side & 1)
               : nullptr;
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
inline void menu_game_window_size(int32_t* width, int32_t* height) {
    *width = *height = 0;
    if (menu_game_hooks.window_size) menu_game_hooks.window_size(width, height);
}
inline void menu_game_picture_rect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    *x = *y = *w = *h = 0;
    if (menu_game_hooks.game_picture_rect) menu_game_hooks.game_picture_rect(x, y, w, h);
}
inline void menu_game_set_layer_pictures(int32_t count, UiDrawList* const* pictures, const float* blur_radii,
                                         const float* offsets, const float* opacities) {
    if (menu_game_hooks.set_layer_pictures)
        menu_game_hooks.set_layer_pictures(count, pictures, blur_radii, offsets, opacities);
}
inline void menu_game_rankings_set_defaults(void) {
    if (menu_game_hooks.rankings_set_defaults) menu_game_hooks.rankings_set_defaults();
}
inline void menu_game_set_fade_hold(int32_t frames) {
    if (menu_game_hooks.set_fade_hold) menu_game_hooks.set_fade_hold(frames);
}
inline int32_t menu_game_replacement_drive(void) {
    return menu_game_hooks.replacement_drive ? *menu_game_hooks.replacement_drive : 0;
}
