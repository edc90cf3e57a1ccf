// The menus' calls upward (menus/menus_hooks.h) and the records of parts the start-up fills for
// them (menus/menu_shell.h, menu_game.h, menu_lobby.h), in a file of their own:
// the game options the game flow applies read them without linking the menus' pages.
#include "menus/menus_hooks.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_shell.h"

MenusHooks menus_hooks;
MenuShellHooks menu_shell_hooks;
MenuGameHooks menu_game_hooks;
MenuLobbyHooks menu_lobby_hooks;
