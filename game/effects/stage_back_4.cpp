// Stage 4's background: its parts' behaviours by type.
#include "game/effects/stage_parts.h"
#include "runtime/records.h"

void stage_back_4(Object* part) {
    ObjectView* o = view(part);
    o->active = 1;
    if (o->number != 0) stage_no_type(4, o->number);
}
