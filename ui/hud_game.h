#pragma once
// What the HUD asks of the layers beside and below it (paint's overlay layers, the usage
// monitor): a record of entry points that the start-up fills (app_connect_pages) and the HUD
// calls through, so that the toolkit links the base library alone. A part left unset does
// nothing (the usage figures stay -1). Main thread.
#include <stdint.h>

struct UiDrawList;

struct HudGameParts {
    void (*set_placed_layer)(int32_t slot, UiDrawList* list, int shown, int32_t anchor, int32_t position,
                             int32_t alignment);
    void (*set_corner_layer)(UiDrawList* list, int shown);
    void (*usage)(int32_t* cpu, int32_t* gpu); // usage_start
};
extern HudGameParts hud_game;
