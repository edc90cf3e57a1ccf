#include "game/fighters/modules/module_steps.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

ModuleTableLog crouch_strength_log{"the crouching choices' strengths", 0};

} // namespace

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

void fighter_run_normals(const FighterNormals& normals, ModuleTableLog* log, Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_posture > 2) {
        fighter_table_index_refused(log, f->attack_posture, 3, "nothing runs");
        return;
    }
    if (f->attack_posture == 2) {
        if (normals.air) normals.air(fighter);
        return;
    }
    f->crouching = f->attack_posture;
    const FighterMove& table = f->attack_posture == 0
                                   ? (f->attack_is_kick ? normals.stand_kick : normals.stand_punch)
                                   : (f->attack_is_kick ? normals.crouch_kick : normals.crouch_punch);
    fighter_run_table(table.steps, table.count, f->state[3], log, fighter);
}

int fighter_cpu_ready(const uint8_t* rows, uint32_t count, ModuleTableLog* log, Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number >= count) {
        fighter_table_index_refused(log, f->move_number, count, "the computer waits");
        return 0;
    }
    const uint8_t row = rows[f->move_number];
    if (row == READY_NEVER) return 0;
    if (row & READY_STOPS_ATTACK) f->attacking = 0;
    if ((row & READY_ON_GROUND) && f->airborne) return 0;
    if ((row & READY_IN_AIR) && !f->airborne) return 0;
    if ((row & READY_NO_SHOT) && f->projectiles != 0) return 0;
    if ((row & READY_SUPER) && !fighter_meter_super_at_strength(fighter)) return 0;
    if ((row & READY_TOP_SUPER) && !fighter_meter_allows_top_super(fighter)) return 0;
    return 1;
}

uint32_t fighter_strength_index(Fighter* fighter, ModuleTableLog* log) {
    static const uint8_t strengths[] = {0, 1, 2};
    return fighter_table_value(strengths, fv(fighter)->attack_strength, log);
}

void fighter_run_move(const FighterMove* moves, uint32_t count, FighterMovesLog* log, Fighter* fighter) {
    const uint32_t n = fv(fighter)->move_number;
    const uint32_t step = fv(fighter)->state[3];
    const char* who = log && log->fighter ? log->fighter : "a fighter";
    if (n >= count) {
        if (log && !log->logged) {
            log->logged = 1;
            log_line("fighters: %s's moves has no entry %u (it has %u); nothing runs", who, unsigned(n),
                     unsigned(count));
        }
        return;
    }
    const FighterMove& move = moves[n];
    if (step < move.count && move.steps[step]) {
        move.steps[step](fighter);
        return;
    }
    const uint64_t mark = uint64_t(1) << (n < 63 ? n : 63);
    if (!log || (log->moves_logged & mark)) return;
    log->moves_logged |= mark;
    log_line("fighters: %s's move %u has no entry %u (it has %u); nothing runs", who, unsigned(n),
             unsigned(step), unsigned(move.count));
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

// ---------------------------------------------------------------- the fighter's own steps

void fighter_crouch_punch_choice(Fighter* fighter) {
    next(fighter);
    fighter_start_attack(fighter, 12u + fighter_strength_index(fighter, &crouch_strength_log));
}

void fighter_crouch_kick_choice(Fighter* fighter) {
    next(fighter);
    fighter_start_attack(fighter, 15u + fighter_strength_index(fighter, &crouch_strength_log));
}

void fighter_step_then_crouch(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_crouch(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

void fighter_start_special(Fighter* fighter, uint32_t base, ModuleTableLog* log) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, base + fighter_strength_index(fighter, log));
}

void fighter_start_super(Fighter* fighter, uint32_t base, ModuleTableLog* log) {
    next(fighter);
    anim_set_fighter(fighter, 2, base + fighter_strength_index(fighter, log));
    fighter_meter_pay_super(fighter);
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
    anim_step_boxed(reinterpret_cast<Shot*>(object));
    FighterView* s = fv(reinterpret_cast<Fighter*>(object));
    if (!(s->animation_flags & 0x80)) return;
    ++s->state[0];
    s->state[1] = 0;
}

void obj_step_free_shot(Object* object) {
    fv(reinterpret_cast<Fighter*>(object))->active = 0;
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

// ---------------------------------------------------------------- poses and set-up

void fighter_run_win_pose(Fighter* fighter, FighterRoutine choose, ModuleTableLog* log) {
    const FighterRoutine steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, choose,
                                    fighter_step_mark_pose_end};
    fighter_run_table(steps, fv(fighter)->state[3], log, fighter);
}

void fighter_run_intro(Fighter* fighter, FighterAnswer choose, const FighterRoutine* variants, uint32_t count,
                       ModuleTableLog* steps_log, ModuleTableLog* variants_log) {
    const uint32_t step = fv(fighter)->state[3];
    if (step > 1) {
        fighter_table_index_refused(steps_log, step, 2, "nothing runs");
        return;
    }
    if (step == 0 && !choose(fighter)) return;
    fighter_run_table(variants, count, fv(fighter)->number, variants_log, fighter);
}

void fighter_run_throw_steps(const FighterRoutine* steps, uint32_t count, ModuleTableLog* log,
                             Fighter* fighter) {
    fighter_run_table(steps, count, fv(fighter)->state[3], log, fighter);
    throw_place_victim(fighter);
}

int fighter_check_taunt_as_marked(Fighter* fighter, uint16_t move) {
    if (!cmd_taunt_pressed(fighter) || !fighter_may_start_special(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->move_number = move;
    f->faces_right = f->opponent_on_right;
    return 1;
}

void fighter02_setup(Fighter* fighter) {
    fighter_attach_part_kind112(fighter);
}

// ---------------------------------------------------------------- the animation, step by step

int fighter_step_to_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    return fighter_frame_cued(fighter);
}

int fighter_step_to_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    return fighter_animation_ended(fighter);
}

int fighter_take_cue_bit(Fighter* fighter, int bit) {
    FighterView* f = fv(fighter);
    const uint8_t mask = uint8_t(1u << (bit & 7));
    if (!(f->frame_cue & mask)) return 0;
    f->frame_cue = uint8_t(f->frame_cue & ~mask);
    return 1;
}

int fighter_flash_at_cue(Fighter* fighter, int32_t back, int32_t up) {
    if (!fighter_step_to_cue(fighter)) return 0;
    next(fighter);
    fv(fighter)->super_flash = 1;
    effect_super_flash(fighter, back, up);
    return 1;
}

int fighter_flash_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) return 0;
    next(fighter);
    fv(fighter)->super_flash = 0;
    hit_set_stop_long(fighter);
    return 1;
}

// ---------------------------------------------------------------- small helpers

void fighter_nudge_forward(Fighter* fighter, int32_t pixels) {
    FighterView* f = fv(fighter);
    f->x_fixed = fighter_fixed_add(f->x_fixed, fighter_toward_facing(f->faces_right, pixels << 16));
}

void fighter_set_motion(Fighter* fighter, const FighterMotion& motion) {
    FighterView* f = fv(fighter);
    f->speed_x = motion.speed_x;
    f->accel_x = motion.accel_x;
    f->speed_y = motion.speed_y;
    f->accel_y = motion.accel_y;
}

int fighter_levels_are(const Fighter* fighter, uint8_t r1, uint8_t r2) {
    const FighterView* f = view(fighter);
    return f->state[0] == 1 && f->state[1] == r1 && f->state[2] == r2;
}

int fighter_at_edge_ahead(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return int(f->at_wall) - int(f->faces_right) == 1;
}

int fighter_attack_step_runs(Fighter* fighter) {
    fighter_attack_step(fighter);
    return fighter_levels_are(fighter, 0, 5);
}

void fighter_land_on_floor(Fighter* fighter) {
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

void fighter_jump_cancel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected != 1 || f->jump_kind != 1) return;
    fv(fighter_other(fighter))->juggle_count = 0;
    f->airborne = 1;
    fighter_start_jump(fighter);
}

uint16_t fighter_pressed_by_position(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons_by_position, 2);
}

int fighter_presses_held_off(Fighter* fighter) {
    const GameStateView* g = game_state_view();
    return fv(fighter_other(fighter))->health < 0 || g->not_fighting || g->controls_frozen || g->logic_paused;
}

int fighter_intros_held(void) {
    return game_state_view()->intros_held != 0;
}

void fighter_voice_own16_or_17(Fighter* fighter) {
    if (matchobj_random() & 1)
        gsnd_own16(fighter);
    else
        gsnd_own17(fighter);
}

Fighter* fighter_object_owner(Object* object) {
    Fighter* owner = fv(reinterpret_cast<Fighter*>(object))->parent;
    if (owner == fighter_of_side(0) || owner == fighter_of_side(1)) return owner;
    return nullptr;
}

// ---------------------------------------------------------------- effect objects

Object* fighter_object_spawn(Fighter* fighter, uint32_t kind, uint8_t variant) {
    Object* object = fighter_alloc_owned_object(fighter, kind);
    if (object) view(object)->number = variant;
    return object;
}

Fighter* fighter_object_kept(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    if (owner && fv(owner)->character == view(object)->character) return owner;
    obj_free(object);
    return nullptr;
}

void fighter_object_follow(Object* object, Fighter* owner, const FighterObjectLook& look) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(owner));
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order + look.order);
    o->draw_flags = p->draw_mode | look.flags_set;
    if (look.rate_only)
        memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    else
        memcpy(o->colour, as_object->colour, sizeof o->colour); // the animation rate and the tint
    memcpy(o->scale, p->scale, sizeof o->scale);
}

int fighter_flash_holds(Fighter* owner) {
    return fv(fighter_other(owner))->super_flash != 0;
}

void fighter_object_run_kind(Object* object, const FighterObjectLook& look, const ObjectStepTable* steps,
                             ModuleTableLog* log) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    fighter_object_follow(object, owner, look);
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(steps, object, log);
}

void fighter_object_animation(Object* object, Fighter* owner, uint32_t n) {
    if (const uint32_t* table = fighter_object_animations(fv(owner)->graphics))
        anim_set_object(object, table, n);
}

void fighter_object_start(Object* object, Fighter* owner, uint32_t n, uint8_t blend) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    fighter_object_animation(object, owner, n);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    fighter_object_take_place(object, owner);
    o->blend_source = 4;
    o->blend_destination = blend;
}

void fighter_object_take_place(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    memcpy(&o->place_x, &p->x_fixed, sizeof o->place_x);
    memcpy(&o->place_y, &p->y_fixed, sizeof o->place_y);
    o->depth_fixed = p->depth_fixed;
}

int fighter_object_animation_ended(Object* object) {
    return (view(reinterpret_cast<Fighter*>(object))->animation_flags & 0x80) != 0; // the same byte
}

// ---------------------------------------------------------------- shots

Fighter* fighter_shot_spawn_with(Fighter* fighter, uint32_t kind, uint8_t variant,
                                 const FighterShotOptions& options) {
    FighterView* f = fv(fighter);
    const int link = options.link == LINK_END ? LINK_END : LINK_FRONT;
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, link));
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
    s->draw_group = options.draw_group;
    s->owner_side = f->owner_side;
    s->custom_combo_time = f->custom_combo_time;
    s->attack_strength = f->attack_strength;
    s->current_ratio_extra = f->current_ratio_extra;
    if (options.counted && f->projectiles < 0xFF) ++f->projectiles;
    if (options.newest) f->newest_shot = shot;
    f->projectile = shot;
    return shot;
}

Fighter* fighter_shot_spawn(Fighter* fighter, uint32_t kind, uint8_t variant) {
    return fighter_shot_spawn_with(fighter, kind, variant, FighterShotOptions{});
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

void fighter_shot_forget_newest(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->newest_shot == shot) fv(owner)->newest_shot = nullptr;
}

int fighter_shot_owner_gone(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->character == fv(shot)->character) return 0;
    obj_free_shot(reinterpret_cast<Shot*>(shot));
    return 1;
}

Fighter* fighter_shot_start(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    ++fv(shot)->state[0];
    fv(shot)->graphics = fv(owner)->graphics;
    return owner;
}

void fighter_shot_animation(Fighter* shot, Fighter* owner, uint32_t n) {
    if (const uint32_t* table = fighter_boxed_animations(fv(owner)->graphics))
        anim_set_boxed(reinterpret_cast<Shot*>(shot), table, n);
}

void fighter_shot_take_look(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    for (float& t : s->tint)
        t = 1.0f;
    fighter_rate_one(s);
    s->draw_mode = 0;
    memcpy(s->scale, p->scale, sizeof s->scale);
    s->palette_slot = p->palette_slot;
    s->faces_right = p->faces_right;
    s->draw_mark = 1;
}

void fighter_shot_glow(Fighter* shot, uint8_t reach) {
    FighterView* s = fv(shot);
    memset(s->view_reach, reach, sizeof s->view_reach);
    s->blend_source = 4;
    s->blend_destination = 1;
}

void fighter_shot_finish(Fighter* shot) {
    FighterView* s = fv(shot);
    ++s->state[0];
    s->active = 0;
    s->collides = 2;
}

void fighter_shot_place(Fighter* shot, Fighter* owner, float ahead, float up) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const int32_t dx = fighter_scaled_pixels(ahead, p->scale[0]);
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? dx : -dx);
    s->y_fixed = fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(up, p->scale[1]));
}

int fighter_shot_rearm(Fighter* shot, uint8_t pause, int32_t box_set) {
    FighterView* s = fv(shot);
    if (s->state[1] == 0) return 0;
    if (s->state[2] == 0) {
        s->state[2] = 1;
        s->projectile_wait = pause;
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return 1;
    }
    // A wait of 1 or below (a loaded state can carry 0) has run out.
    if (s->projectile_wait > 1) {
        --s->projectile_wait;
        return 1;
    }
    s->projectile_wait = 0;
    s->collides = 1;
    fighter_set_levels(shot, 1, 0, 0, 0);
    hit_select_box_set_row(shot, box_set);
    return 1;
}

int fighter_shot_rearm_at_once(Fighter* shot) {
    FighterView* s = fv(shot);
    if (s->state[1] == 0) return 0;
    s->collides = 1;
    s->health = 255;
    s->state[1] = 0;
    return 1;
}
