#include "game/fighters/modules/module_steps.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"

namespace {

FighterView* fv(Fighter* fighter) {
    return view(fighter);
}

} // namespace

// ---------------------------------------------------------------- the fighter's own steps

void fighter_crouch_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    ++f->state[3];
    fighter_start_attack(fighter, 12u + f->attack_strength);
}

void fighter_crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    ++f->state[3];
    fighter_start_attack(fighter, 15u + f->attack_strength);
}

void fighter_step_then_crouch(Fighter* fighter) {
    if (fv(fighter)->animation_flags & 0x80) {
        fighter_return_to_crouch(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- object steps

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

void obj_step_boxed_until_end(Object* object) {
    Shot* boxed = reinterpret_cast<Shot*>(object);
    anim_step_boxed(boxed);
    FighterView* s = fv(reinterpret_cast<Fighter*>(object));
    if (!(s->animation_flags & 0x80)) return;
    ++s->state[0];
    s->state[1] = 0;
}

void obj_step_free_shot(Object* object) {
    fv(reinterpret_cast<Fighter*>(object))->active = 0;
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

// ---------------------------------------------------------------- bounded tables

void fighter_table_index_refused(ModuleTableLog* log, uint32_t index, uint32_t count, const char* what) {
    if (!log || log->logged) return;
    log->logged = 1;
    log_line("fighters: %s has no entry %u (it has %u); %s", log->name ? log->name : "a module table",
             unsigned(index), unsigned(count), what);
}

void fighter_run_table(const FighterRoutine* table, uint32_t count, uint32_t index, ModuleTableLog* log,
                       Fighter* fighter) {
    if (index >= count || !table[index]) {
        fighter_table_index_refused(log, index, count, "nothing runs");
        return;
    }
    table[index](fighter);
}

void obj_run_step_table(const ObjectStepTable* table, Object* object, ModuleTableLog* log) {
    const uint32_t level = view(object)->substate;
    const ObjectStep slots[4] = {table->init, table->main, table->end, table->free};
    if (level >= 4 || !slots[level]) {
        fighter_table_index_refused(log, level, 4, "nothing runs");
        return;
    }
    slots[level](object);
}

void obj_run_stage(const ObjectStep* table, uint32_t count, Object* object, ModuleTableLog* log) {
    const uint32_t stage = view(object)->stage;
    if (stage >= count || !table[stage]) {
        fighter_table_index_refused(log, stage, count, "nothing runs");
        return;
    }
    table[stage](object);
}

// ---------------------------------------------------------------- small helpers

void fighter_nudge_forward(Fighter* fighter, int32_t pixels) {
    FighterView* f = fv(fighter);
    f->x_fixed = fighter_fixed_add(f->x_fixed, fighter_toward_facing(f->faces_right, pixels << 16));
}

uint32_t fighter_strength_index(Fighter* fighter, ModuleTableLog* log) {
    static const uint8_t strengths[] = {0, 1, 2};
    return fighter_table_value(strengths, fv(fighter)->attack_strength, log);
}

Fighter* fighter_object_owner(Object* object) {
    Fighter* owner = fv(reinterpret_cast<Fighter*>(object))->parent;
    if (owner == fighter_of_side(0) || owner == fighter_of_side(1)) return owner;
    return nullptr;
}

void fighter_run_move(const FighterMoveTable* moves, uint32_t count, ModuleTableLog* directory_log,
                      Fighter* fighter) {
    const uint32_t n = fv(fighter)->move_number;
    if (n >= count) {
        fighter_table_index_refused(directory_log, n, count, "nothing runs");
        return;
    }
    fighter_run_table(moves[n].steps, moves[n].count, fv(fighter)->state[3], moves[n].log, fighter);
}

// ---------------------------------------------------------------- shots

Fighter* fighter_shot_spawn(Fighter* fighter, uint32_t kind, uint8_t variant) {
    FighterView* f = fv(fighter);
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END));
    if (!shot) {
        f->projectile = nullptr;
        return nullptr;
    }
    FighterView* s = fv(shot);
    s->routine = kind;
    s->parent = fighter;
    s->character = f->character;
    s->object_side = f->side;
    s->number = variant;
    s->collides = 1;
    s->draw_group = 2;
    s->owner_side = f->owner_side;
    s->custom_combo_time = f->custom_combo_time;
    s->attack_strength = f->attack_strength;
    s->current_ratio_extra = f->current_ratio_extra;
    if (f->projectiles < 0xFF) ++f->projectiles;
    f->projectile = shot;
    return shot;
}

Fighter* fighter_shot_owner(Fighter* shot) {
    return fighter_object_owner(reinterpret_cast<Object*>(shot));
}

void fighter_shot_release(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) {
        static int logged;
        if (!logged++) log_line("fighters: a shot ended whose owner is not a fighter; no count given back");
        return;
    }
    if (fv(shot)->projectile_taken) {
        FighterView* o = fv(fighter_other(owner));
        if (o->projectiles) --o->projectiles;
        if (o->projectile == shot) o->projectile = nullptr;
        return;
    }
    FighterView* f = fv(owner);
    if (f->projectiles) --f->projectiles;
    f->projectile = nullptr;
}

int fighter_shot_owner_gone(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->character == fv(shot)->character) return 0;
    obj_free_shot(reinterpret_cast<Shot*>(shot));
    return 1;
}
