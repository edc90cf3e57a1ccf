#include "game/fighters/modules/fighter02.h"
#include "game/fighters/fighter_parts.h"

void fighter02_setup(Fighter* fighter) {
    fighter_attach_part_kind112(fighter);
}
