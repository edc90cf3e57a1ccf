#pragma once
// What the menus ask of the lobby client: disconnecting and the update check. The menus link the
// lobby client; the record is a seam of menus_tests and online_lobby_ui_tests, which count the
// disconnections and the checks started and put the check's answers in place of the network (a
// real check asks the lobby's server on a thread of its own). The start-up fills it
// (app_connect_pages, shell/app_connect.h). A part left unset answers 0 (the check still runs)
// and does nothing. Main thread.
#include <stddef.h>

struct MenuLobbyHooks {
    void (*disconnect)(void);                              // lobby_disconnect
    void (*update_check_start)(void);                      // lobby_update_check_start
    int (*update_check_result)(char* newest, size_t size); // lobby_update_check_result
};
extern MenuLobbyHooks menu_lobby_hooks;

inline void menu_lobby_disconnect(void) {
    if (menu_lobby_hooks.disconnect) menu_lobby_hooks.disconnect();
}
inline void menu_lobby_update_check_start(void) {
    if (menu_lobby_hooks.update_check_start) menu_lobby_hooks.update_check_start();
}
// 0 while the check runs, 1 with the newest version text in newest (empty when none is
// published), anything else a failure.
inline int menu_lobby_update_check_result(char* newest, size_t size) {
    return menu_lobby_hooks.update_check_result ? menu_lobby_hooks.update_check_result(newest, size) : 0;
}
