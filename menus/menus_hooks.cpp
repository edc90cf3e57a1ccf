#include "menus/menus_hooks.h"

MenusHooks menus_hooks;
