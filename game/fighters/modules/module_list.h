#pragma once
// The fighter modules' registration. Each written module exports one FighterModule constant (its
// FighterDescriptor row and its object kinds' {kind, routine} rows) and has one line in
// modules.def; the list built from that file puts them into fighter_descriptors and
// ObjectKindTable. The start-up's kind set-up and the test kit's set-up run it (again on every
// set-up: rows and kinds of an earlier registration are taken back first). Game fiber only.
//
// A module's own files: fighterNN.cpp (its routines, tables and object kinds, and at its end
//   const FighterModule fighterNN_module = fighter_module(NN, &fighterNN_descriptor, kinds);)
// and fighterNN.h (extern const FighterModule fighterNN_module; with the routines other modules
// or its tests call); its line of modules.def: FIGHTER_MODULE(NN, fighterNN_module). Nothing else
// changes: the build finds the .cpp, the list and the tests of every module find the line.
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

// A module's constant with its kinds counted from their array.
template <uint32_t N>
constexpr FighterModule fighter_module(uint8_t character, const FighterDescriptor* descriptor,
                                       const FighterModuleKind (&kinds)[N]) {
    return FighterModule{character, descriptor, kinds, N};
}
// The constant of a module without object kinds of its own.
constexpr FighterModule fighter_module(uint8_t character, const FighterDescriptor* descriptor) {
    return FighterModule{character, descriptor, nullptr, 0};
}

// One line of a list of modules: the fighter number its line gives, the constant's name and the
// constant. A list built from a .def file of FIGHTER_MODULE lines:
//   #define FIGHTER_MODULE(character, module) extern const FighterModule module;
//   #include "game/fighters/modules/modules.def"
//   #undef FIGHTER_MODULE
//   const FighterModuleLine lines[] = {
//   #define FIGHTER_MODULE(character, module) {character, #module, &module},
//   #include "game/fighters/modules/modules.def"
//   #undef FIGHTER_MODULE
//   };
struct FighterModuleLine {
    uint8_t character;
    const char* name;
    const FighterModule* module;
};

// Registers a list of modules in place of the earlier registration's. A row or a kind claimed
// twice (in the list, or a kind another part of the game holds), a fighter number past 47, a
// line whose number is not its module's and a kind outside 1-311 are refused, one log line
// each; the first claim stays. Returns the number of refusals.
int fighter_modules_install_list(const FighterModule* modules, uint32_t count);
int fighter_modules_install_lines(const FighterModuleLine* lines, uint32_t count);

// Registers the game's written modules (the lines of modules.def).
int fighter_install_modules(void);

// The game's list of written modules (the lines of modules.def, in order) and its length.
const FighterModuleLine* fighter_module_list(uint32_t* count);
