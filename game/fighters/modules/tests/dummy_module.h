#pragma once
// The test-only fighter module (dummy_module.cpp) and its number and shot kind.
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

enum : uint32_t {
    DUMMY_CHARACTER = 20, // a fighter number no module of the game takes
    DUMMY_SHOT_KIND = 310,
};

extern const FighterModule dummy_module;
