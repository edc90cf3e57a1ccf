#include "game/fighters/modules/module_steps.h"
#include "runtime/objects.h"
#include "runtime/records.h"

void obj_step_free(Object* object) {
    ObjectView* o = view(object);
    ++o->substate;
    obj_free(object);
}

void obj_step_hide_end(Object* object) {
    ObjectView* o = view(object);
    ++o->substate;
    o->active = 0;
}
