#include "game/fighters/modules/module_list.h"
#include "game/fighters/engine.h"
#include "game/fighters/modules/fighter02.h"
#include "game/fighters/modules/fighter06.h"
#include "game/fighters/modules/fighter22.h"
#include "base/log.h"
#include <string.h>

namespace {

// What the last registration put in, so that the next one takes exactly that back.
uint8_t g_rows_claimed[FIGHTER_CHARACTERS];
uint8_t g_kinds_claimed[OBJECT_KINDS];

void take_back_earlier(void) {
    for (uint32_t c = 0; c < FIGHTER_CHARACTERS; ++c)
        if (g_rows_claimed[c]) fighter_descriptor_install(int(c), nullptr);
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

} // namespace

int fighter_modules_install_list(const FighterModule* modules, uint32_t count) {
    take_back_earlier();
    int refused = 0;
    for (uint32_t i = 0; modules && i < count; ++i) {
        const FighterModule& m = modules[i];
        if (m.character >= FIGHTER_CHARACTERS || !m.descriptor) {
            log_line("fighters: a module for fighter %u has no descriptor row; refused",
                     unsigned(m.character));
            ++refused;
            continue;
        }
        if (g_rows_claimed[m.character]) {
            log_line("fighters: fighter %u's descriptor row is claimed twice; the second is refused",
                     unsigned(m.character));
            ++refused;
            continue;
        }
        fighter_descriptor_install(m.character, m.descriptor);
        g_rows_claimed[m.character] = 1;
        refused += claim_kinds(m);
    }
    return refused;
}

int fighter_install_modules(void) {
    uint32_t count = 0;
    const FighterModule* list = fighter_module_list(&count);
    return fighter_modules_install_list(list, count);
}

// The written modules; every other fighter plays on its placeholder row. A written module adds
// its {character, &descriptor, kinds, kind count} row here.
const FighterModule* fighter_module_list(uint32_t* count) {
    static FighterModule list[3];
    uint32_t kinds02 = 0, kinds06 = 0, kinds22 = 0;
    const FighterModuleKind* k02 = fighter02_kinds(&kinds02);
    const FighterModuleKind* k06 = fighter06_kinds(&kinds06);
    list[0] = FighterModule{2, &fighter02_descriptor, k02, kinds02};
    list[1] = FighterModule{6, &fighter06_descriptor, k06, kinds06};
    const FighterModuleKind* k22 = fighter22_kinds(&kinds22);
    list[2] = FighterModule{22, &fighter22_descriptor, k22, kinds22};
    if (count) *count = sizeof list / sizeof list[0];
    return list;
}
