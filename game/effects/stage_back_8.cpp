// Stage 8's background: its parts' behaviours by type.
#include "game/effects/stage_parts.h"
#include "runtime/records.h"

void stage_back_8(Object* part) {
    ObjectView* o = view(part);
    o->active = 1;
    if (o->number != 0) stage_no_type(8, o->number);
}
