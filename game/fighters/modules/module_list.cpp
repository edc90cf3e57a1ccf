/*
 * Puts the listed modules' descriptor rows and object kinds into the game's two tables, after
 * taking back what the registration before it put there. The lines of modules.def are expanded
 * twice, once into extern declarations and once into g_lines, which fighter_install_modules hands
 * to fighter_modules_install_lines. Two arrays of claim marks tie the runs together: a claim sets
 * its mark, and the next registration reads the marks to know what to remove. A refused entry is
 * logged and counted while the others go on, and the caller gets the sum.
 */
#include "game/fighters/modules/module_list.h"
#include "game/fighters/engine.h"
#include "base/log.h"
#include <string.h>

#define FIGHTER_MODULE(character, module) extern const FighterModule module;
#include "game/fighters/modules/modules.def"
#undef FIGHTER_MODULE

namespace {

// The number written in the .def line is kept beside the module's own, so that
// fighter_modules_install_lines can compare the two.
const FighterModuleLine g_lines[] = {
#define FIGHTER_MODULE(character, module) {character, #module, &module},
#include "game/fighters/modules/modules.def"
#undef FIGHTER_MODULE
};

// What the last registration put in, so that the next one takes exactly that back.
uint8_t g_rows_claimed[FIGHTER_CHARACTERS];
uint8_t g_kinds_claimed[OBJECT_KINDS];

void take_back_earlier(void) {
    for (uint32_t c = 0; c < FIGHTER_CHARACTERS; ++c)
        if (g_rows_claimed[c]) fighter_descriptor_install(int(c), nullptr);
    // Only marked kinds are cleared, so a routine that another part of the game put into
    // ObjectKindTable stays.
    for (uint32_t k = 0; k < OBJECT_KINDS; ++k)
        if (g_kinds_claimed[k]) ObjectKindTable[k] = nullptr;
    memset(g_rows_claimed, 0, sizeof g_rows_claimed);
    memset(g_kinds_claimed, 0, sizeof g_kinds_claimed);
}

int claim_kinds(const FighterModule& m) {
    int refused = 0;
    for (uint32_t i = 0; i < m.kind_count; ++i) {
        const FighterModuleKind& k = m.kinds[i];
        if (k.kind == 0 || k.kind >= OBJECT_KINDS || !k.routine) {
            log_line("fighters: fighter %u's object kind %u is not a kind; refused", unsigned(m.character),
                     unsigned(k.kind));
            ++refused;
            continue;
        }
        // The table entry is tested as well as the mark, which catches a kind held by other code
        // that has no mark here.
        if (g_kinds_claimed[k.kind] || ObjectKindTable[k.kind]) {
            log_line("fighters: fighter %u claims object kind %u, which is already claimed; refused",
                     unsigned(m.character), unsigned(k.kind));
            ++refused;
            continue;
        }
        ObjectKindTable[k.kind] = k.routine;
        g_kinds_claimed[k.kind] = 1;
    }
    return refused;
}

int claim(const FighterModule& m) {
    if (m.character >= FIGHTER_CHARACTERS || !m.descriptor) {
        log_line("fighters: a module for fighter %u has no descriptor row; refused", unsigned(m.character));
        return 1;
    }
    // Tested before the install, so the first claim keeps the row and none of the second module's
    // kinds are registered either.
    if (g_rows_claimed[m.character]) {
        log_line("fighters: fighter %u's descriptor row is claimed twice; the second is refused",
                 unsigned(m.character));
        return 1;
    }
    fighter_descriptor_install(m.character, m.descriptor);
    g_rows_claimed[m.character] = 1;
    return claim_kinds(m);
}

} // namespace

int fighter_modules_install_list(const FighterModule* modules, uint32_t count) {
    take_back_earlier();
    int refused = 0;
    // A null list installs nothing, yet the earlier registration has already been taken back by
    // now.
    for (uint32_t i = 0; modules && i < count; ++i)
        refused += claim(modules[i]);
    return refused;
}

int fighter_modules_install_lines(const FighterModuleLine* lines, uint32_t count) {
    take_back_earlier();
    int refused = 0;
    for (uint32_t i = 0; lines && i < count; ++i) {
        const FighterModuleLine& line = lines[i];
        if (!line.module || line.module->character != line.character) {
            log_line("fighters: the module line of fighter %u (%s) names another fighter's module; refused",
                     unsigned(line.character), line.name ? line.name : "no name");
            ++refused;
            continue;
        }
        refused += claim(*line.module);
    }
    return refused;
}

int fighter_install_modules(void) {
    uint32_t count = 0;
    const FighterModuleLine* lines = fighter_module_list(&count);
    return fighter_modules_install_lines(lines, count);
}

const FighterModuleLine* fighter_module_list(uint32_t* count) {
    if (count) *count = sizeof g_lines / sizeof g_lines[0];
    return g_lines;
}
