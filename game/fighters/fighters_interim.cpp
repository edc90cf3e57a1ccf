// Interim: the least of the fighter engine's parts not built yet (one fighter's catching shot
// and the modules' intro pose) that the engine's own files call. Calls are told to
// fighters_interim.trace.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_sprite.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_interim.h"
#include "game/fighters/hit.h"
#include "runtime/anim.h"
#include "runtime/objects.h"

FightersInterim fighters_interim;

static void told(const char* call) {
    if (fighters_interim.trace) fighters_interim.trace(call);
}

// ---- The catching fighter's shot.
// A free shot record of the fighter's side at its place becomes its Fighter.projectile; a full
// pool makes none (and the count is not raised).
void fighter35_spawn_shot(Fighter* fighter, Fighter*) {
    told("fighter35_spawn_shot");
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END));
    if (!shot) return;
    FighterView* f = view(fighter);
    FighterView* s = view(shot);
    s->owner_side = f->side;
    s->x_fixed = f->x_fixed;
    s->y_fixed = f->y_fixed;
    s->faces_right = f->faces_right;
    f->projectile = shot;
    ++f->projectiles;
}
void fighter_intro_pose_interim(Fighter* fighter) {
    told("fighter_intro_pose_interim");
    fighter_set_levels(fighter, 1, 0, 0, 0);
    view(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
