#pragma once
// The test-only fighter module (dummy_module.cpp) and its number and shot kind.
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

enum : uint32_t {
    DUMMY_CHARACTER = 20, // one of the game's numbers: the module registers alone, in place of the game's
    DUMMY_SHOT_KIND = 310,
};

extern const FighterModule dummy_module;
