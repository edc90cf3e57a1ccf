#pragma once
// What the menus ask of the controls and the port's buttons, which lie in the layer above the
// pages: a record of their entry points that the start-up fills (app_connect_pages, shell/
// app_connect.h) and the menus call through. A part left unset answers 0 and does nothing, so
// a test that drives the menus alone fills only what it looks at. Main thread.
#include <stdint.h>

struct MenuShellHooks {
    uint32_t (*keys_held)(void); // input_menu_keys_held: the keyboard's raw menu mask
    uint32_t (*pads_held)(void); // input_menu_pad_buttons_held
    int (*last_press_was_pad)(void);
    void (*set_last_press_was_pad)(int flag);
    void (*capture_start)(int player, int chat_key);
    int (*capture_binding)(int* is_pad, int32_t* code);
    void (*bind_key)(int player, int action, int32_t vk);
    void (*bind_pad)(int player, int action, int32_t code);
    void (*bind_device)(int player);
    void (*set_chat_key)(int32_t vk);
    void (*reset_chat_key)(void);
    int32_t (*chat_key)(void);
    int (*prompt_style)(void);
    int (*states_allowed)(void);      // app_states_allowed
    int (*takeover_state)(void);      // app_takeover_state
    void (*blind_test_start)(void);   // asks the frame loop for the blind test of the logic speed
    const char* (*game_folder)(void); // app_game_folder: the game's files chosen at start-up
};
extern MenuShellHooks menu_shell_hooks;

inline uint32_t shell_keys_held(void) {
    return menu_shell_hooks.keys_held ? menu_shell_hooks.keys_held() : 0;
}
inline uint32_t shell_pads_held(void) {
    return menu_shell_hooks.pads_held ? menu_shell_hooks.pads_held() : 0;
}
inline int shell_last_press_was_pad(void) {
    return menu_shell_hooks.last_press_was_pad ? menu_shell_hooks.last_press_was_pad() : 0;
}
inline void shell_set_last_press_was_pad(int flag) {
    if (menu_shell_hooks.set_last_press_was_pad) menu_shell_hooks.set_last_press_was_pad(flag);
}
inline void shell_capture_start(int player, int chat_key) {
    if (menu_shell_hooks.capture_start) menu_shell_hooks.capture_start(player, chat_key);
}
inline int shell_capture_binding(int* is_pad, int32_t* code) {
    return menu_shell_hooks.capture_binding ? menu_shell_hooks.capture_binding(is_pad, code) : 0;
}
inline void shell_bind_key(int player, int action, int32_t vk) {
    if (menu_shell_hooks.bind_key) menu_shell_hooks.bind_key(player, action, vk);
}
inline void shell_bind_pad(int player, int action, int32_t code) {
    if (menu_shell_hooks.bind_pad) menu_shell_hooks.bind_pad(player, action, code);
}
inline void shell_bind_device(int player) {
    if (menu_shell_hooks.bind_device) menu_shell_hooks.bind_device(player);
}
inline void shell_set_chat_key(int32_t vk) {
    if (menu_shell_hooks.set_chat_key) menu_shell_hooks.set_chat_key(vk);
}
inline void shell_reset_chat_key(void) {
    if (menu_shell_hooks.reset_chat_key) menu_shell_hooks.reset_chat_key();
}
inline int32_t shell_chat_key(void) {
    return menu_shell_hooks.chat_key ? menu_shell_hooks.chat_key() : 0;
}
inline int shell_prompt_style(void) {
    return menu_shell_hooks.prompt_style ? menu_shell_hooks.prompt_style() : 0;
}
inline int shell_states_allowed(void) {
    return menu_shell_hooks.states_allowed ? menu_shell_hooks.states_allowed() : 0;
}
inline int shell_takeover_state(void) {
    return menu_shell_hooks.takeover_state ? menu_shell_hooks.takeover_state() : 0;
}
inline void shell_blind_test_start(void) {
    if (menu_shell_hooks.blind_test_start) menu_shell_hooks.blind_test_start();
}
// The game folder of this run; the settings' one when the start-up gave none.
const char* shell_game_folder(void);
