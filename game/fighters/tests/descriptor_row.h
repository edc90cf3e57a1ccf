#pragma once
// A test's own descriptor row for one fighter number, the kit's plain rows for the others, so
// that a builder opponent stays a plain fighter whatever module takes its number: the
// dispatchers read the table until the next call or the kit's reset. The row is copied.
#include "game/fighters/engine.h"
#include "game/testkit/kit_fight.h"

inline void use_descriptor_row(int character, const FighterDescriptor& row) {
    static FighterDescriptor kept;
    static const FighterDescriptor* table[FIGHTER_CHARACTERS];
    for (uint32_t c = 0; c < FIGHTER_CHARACTERS; ++c)
        table[c] = kit_plain_row(int(c));
    kept = row;
    table[character % FIGHTER_CHARACTERS] = &kept;
    fighter_set_descriptor_table(table);
}
