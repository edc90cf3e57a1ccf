#pragma once
// The fighter modules' registration: each written module gives its FighterDescriptor row and
// its object kinds' {kind, routine} rows, and one list puts them into fighter_descriptors and
// ObjectKindTable. The start-up's kind set-up and the test kit's set-up run it (again on every
// set-up: rows and kinds of an earlier registration are taken back first). Game fiber only.
#include "runtime/objects.h"
#include <stdint.h>

struct FighterDescriptor;

struct FighterModuleKind {
    uint16_t kind;
    ObjectRoutine routine;
};

struct FighterModule {
    uint8_t character; // the descriptor row's number, 0-47
    const FighterDescriptor* descriptor;
    const FighterModuleKind* kinds;
    uint32_t kind_count;
};

// Registers a list of modules in place of the earlier registration's. A row or a kind claimed
// twice (in the list, or a kind another part of the game holds), a fighter number past 47 and a
// kind outside 1-311 are refused, one log line each; the first claim stays. Returns the number
// of refusals.
int fighter_modules_install_list(const FighterModule* modules, uint32_t count);

// Registers the game's written modules.
int fighter_install_modules(void);

// The game's list of written modules and its length.
const FighterModule* fighter_module_list(uint32_t* count);
