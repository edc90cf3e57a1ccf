// The save-state slots' file names.
#include "menus/menu.h"

#include <stdio.h>

#include "shell/cfg.h"

enum { MENU_STATE_SLOTS = 9 };

int menu_state_slot_path(int slot, const char* extension, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (slot < 0 || slot >= MENU_STATE_SLOTS) return 0;
    const char* saves = port_settings.saves_folder;
    const char* ext = extension ? extension : "";
    int n = slot == 0 ? snprintf(buffer, (size_t)size, "%s\\states\\quick%s", saves, ext)
                      : snprintf(buffer, (size_t)size, "%s\\states\\slot%d%s", saves, slot, ext);
    if (n < 0 || n >= size) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}
