#pragma once
// Two test-only fighter modules that break the determinism rules on purpose (broken_modules.cpp):
// the determinism test of the modules must fail on each.
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

enum : uint32_t {
    KEPT_OUTSIDE_CHARACTER = 44, // numbers no module of the game takes
    DRAWN_ONCE_CHARACTER = 26,
};

// Its special keeps a count of its starts in a variable of the program, outside game memory
// (a save does not carry it, a second run starts where the first left it), and writes it into
// Fighter.action_timer_2.
extern const FighterModule kept_outside_module;
// Its special draws a random number on the program's first start of it only.
extern const FighterModule drawn_once_module;
