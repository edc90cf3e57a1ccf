// Interim: the least of the fighter engine's parts not built yet (the modules' intro pose) that
// the engine's own files call. Calls are told to fighters_interim.trace.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_sprite.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_interim.h"
#include "game/fighters/hit.h"
#include "runtime/anim.h"

FightersInterim fighters_interim;

static void told(const char* call) {
    if (fighters_interim.trace) fighters_interim.trace(call);
}

void fighter_intro_pose_interim(Fighter* fighter) {
    told("fighter_intro_pose_interim");
    fighter_set_levels(fighter, 1, 0, 0, 0);
    view(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
