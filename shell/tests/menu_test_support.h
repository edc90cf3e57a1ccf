#pragma once
// The port's menu as the shell's tests drive it: shown, owning the screen or not, and made to
// answer result bits on its next step (as its leaving fade does when it ends: the menu closes
// with them), through its own state record.
#include <stdint.h>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_state.h"
#include "online/online_menu.h"

// Puts the menu back as at the program's start: closed, nothing kept.
inline void test_menu_reset(void) {
    menu_state = MenuState{};
    menu_state.selection = -1;
    menu_draw_reset_for_tests();
    online_menu.page_open = 0;
    lobby_pages_reset_for_tests();
}

// Shows the menu over the game: held still under it, or, owning the screen (as over an online
// set), with the game's frames going on.
inline void test_menu_open(int owns_screen = 0) {
    menu_state.open = 1;
    menu_state.ctx_online_set = owns_screen;
    menu_state.prev_buttons = -1;
    menu_state.redraw = 1;
}

inline void test_menu_close(void) {
    menu_state.open = 0;
    menu_state.ctx_online_set = 0;
}

// The menu's next step answers bits and closes the menu.
inline void test_menu_answer(uint32_t bits) {
    test_menu_open(menu_state.ctx_online_set);
    menu_state.leave_fade = 255;
    menu_state.leave_request = 0;
    menu_state.leave_result = bits;
}
