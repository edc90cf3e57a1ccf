// Fighter 45: fighter 13's moves with a second top super (a drop onto the opponent from above),
// two special starts (down, down + two punches or two kicks), a rising counter attack, a 32-hit
// scripted finish in the top super with its own knock-out ending, an air projectile that can
// fire twice, landings straight to crouching, a teleport that ends without standing still, the
// taunt as move 18, its own intro and win pose, level 31 under the computer, and its object
// kinds: the shots (86-90, fighter 13's rows) and seven effect kinds (91, 93-98).
#include "game/fighters/modules/fighter45.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t {
    REAR_PART_KIND = 91,
    INTRO_GLOW_KIND = 93,
    LANDING_KIND = 94,
    IMAGES_KIND = 95,
    FINISH_KIND = 96,
    KNOCKOUT_SCREEN_KIND = 97,
    FRONT_PART_KIND = 98,
    COMPUTER_LEVEL = 31,
};

ModuleTableLog strength_log{"fighter 45's strengths", 0};

template <uint32_t M, uint32_t S> constexpr FighterRoutine f13 = fighter13_step<M, S>;

// ---------------------------------------------------------------- command data

// Lists A to K are fighter 13's: its checks run them for this fighter as for fighter 13.
// Move 12: the long motion of list J with any kick.
const uint16_t list_l[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    KICKS};
// Moves 13 and 14: neutral, down, neutral, down + any punch or any kick (the matcher does not
// read the any-direction bits).
const uint16_t list_m[] = {0, STEP_ANY | DOWN, 0, STEP_ANY | STEP_THEN_BUTTON | DOWN, PUNCHES};
const uint16_t list_n[] = {0, STEP_ANY | DOWN, 0, STEP_ANY | STEP_THEN_BUTTON | DOWN, KICKS};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 48, 58};
const uint16_t stand_kick_reach[] = {48, 50, 52};
// The shots' group by variant (fighter 13's).
const uint8_t shot_groups[] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
const uint8_t shot_vanish[FIGHTER13_SHOT_GROUPS] = {15, 16, 17, 18, 19};
const float shot_vanish_scale[FIGHTER13_SHOT_GROUPS] = {2.0f, 1.6f, 2.0f, 2.0f, 1.6f};
// The finish's wait after each hit, by the hits left before it (entry a is element a - 1).
const uint8_t finish_waits[FIGHTER45_FINISH_HITS] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2,  2,
                                                     4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 16, 8, 8, 8, 16, 4};
// What the finish's hit adds to hit entry 89, by the hits left after it.
const uint8_t finish_entries[FIGHTER45_FINISH_HITS] = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0,
                                                       0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1};

ModuleTableLog reach_log{"fighter 45's normals' reach", 0};
ModuleTableLog shot_variants_log{"fighter 45's shot variants", 0};
ModuleTableLog shot_groups_log{"fighter 45's shot groups", 0};
ModuleTableLog finish_log{"fighter 45's finish tables", 0};
ModuleTableLog effect_types_log{"fighter 45's effect types", 0};

void face_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->faces_right = f->opponent_on_right;
}
// Element a - 1 of a finish table for a (1-32), the hits left before the hit (the waits) or one
// more than those left after it (the entries); a value outside 1-32 reads the nearest end
// (logged once).
uint8_t finish_value(const uint8_t (&table)[FIGHTER45_FINISH_HITS], int32_t a) {
    if (a < 1 || a > int32_t(FIGHTER45_FINISH_HITS)) {
        fighter_table_index_refused(&finish_log, uint32_t(a), FIGHTER45_FINISH_HITS,
                                    "the nearest end is used");
        a = a < 1 ? 1 : int32_t(FIGHTER45_FINISH_HITS);
    }
    return table[a - 1];
}

// ---------------------------------------------------------------- ground and air normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        fighter_set_speed_x_mirrored(fighter, 0x20000, 0);
        fighter_start_attack(fighter, 30);
        return;
    }
    const int far = f->distance >= stand_punch_reach[f->attack_strength];
    const uint32_t attack = 2 * f->attack_strength + (far ? 1 : 0);
    if (attack == 2) go(fighter, 3); // the close medium punch may chain
    fighter_start_attack(fighter, attack);
}

void stand_kick_choice(Fighter* fighter) {
    fighter13_kick_choice(fighter, stand_kick_reach, &reach_log, &strength_log);
}

// Fighter 13's normals by the same posture: its slide punch (standing punch step 2) and its
// dive kick (posture 2).
void fighter13_normal(Fighter* fighter) {
    fighter13_ground_attack(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, fighter13_normal,
                                            fighter_chain_punch_step_to<32>};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                fighter13_normal};
ModuleTableLog ground_log{"fighter 45's ground attacks", 0};

// ---------------------------------------------------------------- landings

// The landing into a crouch: fighter_move_and_land_test, and on landing snapped to the floor,
// small impact stars, airborne 0, attacking 0 (unless keep_attacking) and the crouch. 1 when it
// landed (the step ends).
int land_to_crouch(Fighter* fighter, int keep_attacking) {
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) return 0;
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    f->airborne = 0;
    if (!keep_attacking) f->attacking = 0;
    fighter_return_to_crouch(fighter);
    return 1;
}

// ---------------------------------------------------------------- moves 1, 4, 5, 9 and 10: shots

// Fighter 13's shot steps with this fighter's spawner.
template <void (*STEP)(Fighter*, Fighter13Spawn)> void own_shot(Fighter* fighter) {
    STEP(fighter, fighter45_spawn_projectile);
}

// The air projectile fires at cue 2 (and goes on) and again at cue 1.
void air_shot_release(Fighter* fighter) { // move 4 step 1
    FighterView* f = fv(fighter);
    if (land_to_crouch(fighter, 0)) return;
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        gsnd_fighter_sound(fighter, 8);
        gsnd_fighter_sound(fighter, 40);
        fighter45_spawn_projectile(fighter, 1);
    } else if (f->frame_cue == 1) {
        next(fighter);
        fighter45_spawn_projectile(fighter, 1);
    }
}

void air_shot_after(Fighter* fighter) { // move 4 step 2
    if (land_to_crouch(fighter, 0)) return;
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        fv(fighter)->attacking = 0;
        anim_set_fighter(fighter, 0, 51);
        return;
    }
    anim_step_fighter(fighter);
}

void air_shot_fall(Fighter* fighter) { // move 4 step 3
    if (land_to_crouch(fighter, 0)) return;
    anim_step_fighter(fighter);
}

int air_super_landed(Fighter* fighter) {
    return land_to_crouch(fighter, 1);
}

void air_super_recoil(Fighter* fighter) { // move 9 step 3: fighter 13's, landing into a crouch
    fighter13_air_super_recoil(fighter, air_super_landed);
}

void air_super_fall(Fighter* fighter) { // move 9 step 4: the animation does not step
    land_to_crouch(fighter, 1);
}

// ---------------------------------------------------------------- move 6: the counter attack

void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = 0x60000;
    f->speed_y = 0x70000;
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 47);
}

void counter_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, 48);
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- the teleports (8, 15-17)

void teleport_start(Fighter* fighter) { // step 1
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        fighter46_dash_motion(fighter);
        return;
    }
    f->x_fixed = fighter_fixed_add(f->x_fixed, int32_t(int8_t(f->frame_cue)) * 0x10000);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 11: the top super

void grab_dash_flash(Fighter* fighter) { // step 1: fighter 13's flash with speed 8.0
    FighterView* f = fv(fighter);
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, -13, 101);
        fighter_set_speed_x_mirrored(fighter, 0x80000, 0);
    }
    anim_step_fighter(fighter);
}

// Step 4: the hold before the finish.
void finish_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_count_down(&f->action_timer_2)) return;
    next(fighter);
    f->action_timer = 12;
    f->action_timer_2 = FIGHTER45_FINISH_HITS;
    fighter_hide_both(fighter);
    anim_step_fighter(fighter);
    gsnd_fighter_sound(fighter_other(fighter), 23);
}

// A spark of the finish at a drawn place ahead of the fighter (two draws).
void finish_spark(Fighter* fighter) {
    const int32_t r1 = matchobj_random() & 31;
    const int32_t r2 = matchobj_random() & 31;
    effect_hit_sparks_light(fighter, -48 - r1, 32 + r2);
}

// Step 5: a hit each time the wait runs out while hits are left (Fighter.action_timer_2), then
// the end: the knock-out's win pose, or the fade-out.
void finish_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* opponent = fighter_other(fighter);
    const int ran_out = fighter_count_down(&f->action_timer);
    const int32_t a = f->action_timer_2;
    if (a > 0) {
        if (!ran_out) return;
        f->action_timer_2 = int16_t(a - 1);
        f->action_timer = finish_value(finish_waits, a);
        finish_spark(fighter);
        throw_hit(fighter, 89 + finish_value(finish_entries, a));
        return;
    }
    if (!ran_out) return;
    next(fighter);
    anim_step_fighter(fighter);
    fv(opponent)->reaction_extra = 1;
    finish_spark(fighter);
    throw_grab_hold(fighter, 83);
    fighter_show_both(opponent);
    if (fv(opponent)->health < 0) {
        f->faces_right = 0;
        fighter_set_levels(fighter, 1, 4, 2, 4);
        f->wait_timer = 60;
        anim_set_fighter(fighter, 2, 50 + f->opponent_on_right);
        gsnd_fighter_sound(fighter, 56);
        f->character_flag = 1;
        fighter45_spawn_effect(fighter, 7);
        return;
    }
    fighter45_spawn_effect(fighter, 8);
    gsnd_fighter_sound(fighter, 18);
}

// ---------------------------------------------------------------- move 12: the drop

void drop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->invulnerable = 0;
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 58);
}

void drop_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, 5, 59);
    f->action_timer = 50;
}

// The place above the opponent: its position, 192 above the floor, facing it, 16 behind it.
void hover_over_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    f->x_fixed = o->x_fixed;
    f->y_fixed = o->y_fixed;
    f->depth_fixed = o->depth_fixed;
    f->y = int16_t(f->floor_y + 192);
    f->faces_right = f->opponent_on_right;
    f->x = int16_t(o->x + (f->faces_right ? -16 : 16));
}

void drop_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    f->action_timer_2 = 8;
    f->wait_timer = 4;
    fighter45_spawn_effect(fighter, 6);
    gsnd_fighter_sound(fighter, 42);
    hover_over_opponent(fighter);
    f->airborne = 1;
    f->speed_x = f->accel_x = 0;
    f->speed_y = -0xE4000;
    f->accel_y = -0x5000;
    anim_set_fighter(fighter, 2, 56);
}

void drop_hover(Fighter* fighter) {
    FighterView* f = fv(fighter);
    hover_over_opponent(fighter);
    if (--f->action_timer_2 > 0) return;
    next(fighter);
    anim_step_fighter(fighter);
}

void drop_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    f->action_timer = 7;
    stage_shake(1);
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    gsnd_common64_65(fighter);
    anim_set_fighter(fighter, 2, 57);
}

void drop_landing(Fighter* fighter) { // one frame
    FighterView* f = fv(fighter);
    if (fighter_count_down(&f->action_timer)) {
        f->action_timer = 7;
        stage_shake(1);
    }
    anim_step_fighter(fighter);
    next(fighter);
    if (f->connected == 1) {
        gsnd_fighter_sound(fighter, 44);
        fighter45_spawn_effect(fighter, 4);
    } else {
        fighter45_spawn_effect(fighter, 5);
    }
}

void drop_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    if (f->connected != 1) anim_set_fighter(fighter, 2, 59);
}

// ---------------------------------------------------------------- moves 13 and 14

template <uint32_t ANIMATION> void pose_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    anim_set_fighter(fighter, 2, ANIMATION);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {f13<0, 0>, f13<0, 1>, f13<0, 2>, f13<0, 3>, fighter_step_then_stand};
const FighterRoutine move1[] = {f13<1, 0>, own_shot<fighter13_shot_at_cue>, fighter_step_then_stand};
const FighterRoutine move2[] = {f13<2, 0>, f13<2, 1>, f13<2, 2>, f13<2, 3>, f13<2, 4>};
const FighterRoutine move3[] = {f13<3, 0>, f13<3, 1>, f13<3, 2>, f13<3, 3>, fighter_step_then_crouch};
const FighterRoutine move4[] = {f13<4, 0>, air_shot_release, air_shot_after, air_shot_fall};
const FighterRoutine move5[] = {f13<5, 0>, f13<5, 1>, f13<5, 2>, own_shot<fighter13_burst_fire>};
const FighterRoutine move6[] = {counter_start, f13<0, 1>, f13<0, 2>, counter_fall, fighter_step_then_stand};
const FighterRoutine move7[] = {
    f13<7, 0>, f13<7, 1>, f13<7, 2>, f13<7, 3>, f13<7, 4>, f13<7, 5>, fighter_step_then_stand};
const FighterRoutine move8[] = {f13<8, 0>, teleport_start, fighter46_dash_motion};
const FighterRoutine move9[] = {f13<9, 0>, f13<9, 1>, own_shot<fighter13_air_super_release>, air_super_recoil,
                                air_super_fall};
const FighterRoutine move10[] = {f13<10, 0>, f13<10, 1>, own_shot<fighter13_many_hits_release>,
                                 fighter_step_then_stand};
const FighterRoutine move11[] = {f13<11, 0>,
                                 fighter_placing_victim<grab_dash_flash>,
                                 f13<11, 2>,
                                 f13<11, 3>,
                                 fighter_placing_victim<finish_begin>,
                                 fighter_placing_victim<finish_hits>,
                                 fighter_placing_victim<fighter_step_then_stand>,
                                 f13<11, 7>};
const FighterRoutine move12[] = {drop_start, drop_flash,   drop_flash_end, drop_hover,
                                 drop_fall,  drop_landing, drop_end};
const FighterRoutine move13[] = {pose_start<52>, fighter_step_then_stand};
const FighterRoutine move14[] = {pose_start<53>, fighter_step_then_stand};
const FighterRoutine move18[] = {f13<12, 0>, f13<12, 1>};

FighterMovesLog moves_log{"fighter 45", 0, 0};
// Moves 15 to 17 are the computer's teleports: move 8's steps.
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(move1),  fighter_move(move2),  fighter_move(move3),
    fighter_move(move4),  fighter_move(move5),  fighter_move(move6),  fighter_move(move7),
    fighter_move(move8),  fighter_move(move9),  fighter_move(move10), fighter_move(move11),
    fighter_move(move12), fighter_move(move13), fighter_move(move14), fighter_move(move8),
    fighter_move(move8),  fighter_move(move8),  fighter_move(move18)};

// ---------------------------------------------------------------- the throw

void throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->faces_right ^= 1;
    anim_set_fighter(fighter, 2, f->throw_kind ? 46 : 45);
}

const FighterRoutine throw_steps[] = {throw_begin, fighter13_throw_grab, fighter_end_turn_then_stand};
ModuleTableLog throw_steps_log{"fighter 45's throw steps", 0};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move (8 and 15-17, the teleports, are answered apart).
const uint8_t cpu_ready[] = {
    READY_ANY_TIME,                             // 0
    READY_NO_SHOT,                              // 1
    READY_ANY_TIME,                             // 2
    READY_IN_AIR,                               // 3
    READY_NO_SHOT | READY_IN_AIR,               // 4
    READY_NO_SHOT | READY_SUPER,                // 5
    READY_NEVER,                                // 6
    READY_SUPER,                                // 7
    READY_ANY_TIME,                             // 8
    READY_NO_SHOT | READY_IN_AIR | READY_SUPER, // 9
    READY_NO_SHOT,                              // 10
    READY_STOPS_ATTACK | READY_TOP_SUPER,       // 11
    READY_TOP_SUPER,                            // 12
    READY_STOPS_ATTACK | READY_ANY_TIME,        // 13
    READY_STOPS_ATTACK | READY_ANY_TIME,        // 14
    READY_ANY_TIME,                             // 15
    READY_ANY_TIME,                             // 16
    READY_ANY_TIME,                             // 17
    READY_STOPS_ATTACK | READY_ANY_TIME,        // 18
};
ModuleTableLog cpu_ready_log{"fighter 45's computer moves", 0};

// ---------------------------------------------------------------- intro and win

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    if (fighter_is_human(fighter)) {
        anim_set_fighter(fighter, 0, 80 + f->side);
    } else {
        anim_set_fighter(fighter, 0, 82 + f->side);
        fighter45_spawn_effect(fighter, 3);
    }
    if (f->side == 0) f->faces_right ^= 1;
}

void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        f->faces_right = f->opponent_on_right;
        fighter_set_levels(fighter, 1, 0, 0, 0);
        f->in_intro = 0;
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    face_opponent(fighter);
    f->frame_cue = 0;
}

const FighterRoutine intro_steps[] = {intro_start, intro_play};
ModuleTableLog intro_steps_log{"fighter 45's intro steps", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 0, 44 + f->faces_right);
    f->faces_right = 0;
}

void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    f->wait_timer = 60;
    gsnd_fighter_sound(fighter, 18 + (matchobj_random() & 1));
}

// The end mark, and a second frame step in the same game frame.
void win_end(Fighter* fighter) {
    fighter_step_mark_pose_end(fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent,
                                    fighter_next_unless_slowed,
                                    win_choose,
                                    win_voice,
                                    fighter_wait_timer_step,
                                    win_end};
ModuleTableLog win_steps_log{"fighter 45's win pose", 0};

// ---------------------------------------------------------------- kinds 86-90: the shots

ModuleTableLog shot_steps_log{"fighter 45's shots", 0};
ModuleTableLog shot_end_log{"fighter 45's shot end", 0};

uint32_t shot_group(Fighter* shot) {
    const uint32_t kind = fv(shot)->routine;
    return kind >= FIGHTER45_FIRST_SHOT_KIND ? kind - FIGHTER45_FIRST_SHOT_KIND : FIGHTER13_SHOT_GROUPS;
}

// Fighter 13's shot init, but the offset ahead is added to x in float pixels and truncated once.
void shot_init(Fighter* shot, Fighter* parent) {
    fighter13_shot_init(shot, parent, shot_group(shot), 1);
}

// The end's first stage: the count given back, the owner's scale times the group's vanish scale,
// and the group's vanish animation.
void shot_end_give_back(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    const uint32_t group = shot_group(shot);
    Fighter* owner = fighter_shot_owner(shot);
    s->state[1] = 1;
    fighter_shot_release(shot);
    if (owner) memcpy(s->scale, fv(owner)->scale, sizeof s->scale);
    const float grow = fighter_table_value(shot_vanish_scale, group, &shot_groups_log);
    s->scale[0] *= grow;
    s->scale[1] *= grow;
    fighter_shot_animation(shot, owner, fighter_table_value(shot_vanish, group, &shot_groups_log));
}

const ObjectStep shot_end_stages[] = {shot_end_give_back, obj_step_boxed_until_end};
void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter13_shot_main, shot_end,
                                    obj_step_free_shot};

void projectile_kind(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_steps_log);
}

// ---------------------------------------------------------------- kinds 91 and 93-98: effects

ModuleTableLog effect_steps_log{"fighter 45's effects", 0};

void set_view_reach(Object* object) { // 0x20201010
    uint8_t* r = view(object)->view_reach;
    r[0] = r[1] = 16;
    r[2] = r[3] = 32;
}

// What kinds 93 to 96 take from their owner every frame: the draw group and a draw order one
// below (and the scale).
void follow_group(Object* object, Fighter* owner, int scale) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order - 1);
    if (scale) memcpy(o->scale, p->scale, sizeof o->scale);
}

// The init's common start: routine level 0 + 1, the owner's graphics and palette, draw mark 1.
Fighter* effect_start(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    o->draw_mark = 1;
    return owner;
}

void set_blend(Object* object, uint8_t source, uint8_t destination) {
    view(object)->blend_source = source;
    view(object)->blend_destination = destination;
}

// Kind 93, the intro's glow: grows in over 90 frames, holds 45, fades out over 90.
void intro_glow_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = effect_start(object);
    o->stage = 0;
    fighter_object_animation(object, owner, 3);
    o->draw_flags = 0x60;
    o->colour[0] = 0.0f;
    o->faces_right = fv(owner)->faces_right;
    o->scale[0] = o->scale[1] = 0.0f;
    o->scale[2] = fv(owner)->scale[2];
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), 80 * 0x10000));
    o->active = 1;
    set_blend(object, 4, 1);
    o->timer = 90;
}

void intro_glow_main(Object* object) {
    ObjectView* o = view(object);
    const float step = 0.011111111f;
    switch (o->stage) {
    case 0:
        if (fighter_intros_held()) return;
        o->colour[0] += step;
        o->scale[0] += step;
        o->scale[1] += step;
        if (--o->timer <= 0) {
            o->stage = 1;
            o->timer = 45;
        }
        break;
    case 1:
        o->scale[0] += step;
        o->scale[1] += step;
        if (--o->timer <= 0) {
            o->stage = 2;
            o->timer = 90;
        }
        break;
    case 2:
        o->colour[0] -= step;
        o->scale[0] -= step;
        o->scale[1] -= step;
        if (--o->timer <= 0) {
            ++o->substate;
            o->stage = 0;
        }
        break;
    default:
        fighter_table_index_refused(&effect_steps_log, o->stage, 3, "nothing runs");
        return;
    }
    anim_step_object(object);
}

// Kind 94, the drop's landing: animation 4 after a hit, 5 after a miss, twice the owner's size.
void landing_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = effect_start(object);
    const FighterView* p = fv(owner);
    o->stage = 0;
    fighter_object_animation(object, owner, 4u + o->item);
    o->draw_flags = 0;
    memcpy(o->colour, view(reinterpret_cast<const Object*>(owner))->colour, sizeof o->colour);
    o->faces_right = p->faces_right;
    o->scale[0] = 2.0f * p->scale[0];
    o->scale[1] = 2.0f * p->scale[1];
    o->scale[2] = p->scale[2];
    o->active = 1;
    set_blend(object, 4, 1);
}

// Kind 95, the drop's two images sliding apart.
void images_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = effect_start(object);
    fighter_object_animation(object, owner, 6);
    o->colour[0] = 1.0f;
    o->draw_flags = 0x20;
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
    o->faces_right = fv(owner)->faces_right;
    o->effect_speed_x = o->item == 1 ? -0x30000 : 0x30000;
    o->effect_accel_x = o->item == 1 ? 0x3000 : -0x3000;
    o->timer = 32;
    o->active = 1;
    set_blend(object, 4, 5);
}

void images_main(Object* object) {
    ObjectView* o = view(object);
    fighter_update_object_move(object);
    o->colour[0] -= 0.03125f;
    if (o->timer-- <= 0) {
        ++o->substate;
        o->active = 0;
    }
}

// The owner's place, 4 x its scale further right when it faces right (kind 96).
void take_finish_place(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    fighter_object_take_place(object, owner);
    if (p->faces_right)
        o->place_x =
            uint32_t(fighter_fixed_add(int32_t(o->place_x), fighter_scaled_pixels(4.0f, p->scale[0])));
}

// Kind 96, the finish without a knock-out.
void finish_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = effect_start(object);
    fighter_object_animation(object, owner, 8);
    take_finish_place(object, owner);
    o->draw_flags = fv(owner)->draw_mode | 0x20u;
    for (float& v : o->colour)
        v = 1.0f;
    o->active = 1;
    set_view_reach(object);
    set_blend(object, 4, 5);
}

void finish_main(Object* object) {
    ObjectView* o = view(object);
    if (fighter_object_animation_ended(object)) {
        ++o->substate;
        o->active = 0;
    }
    take_finish_place(object, fighter_object_owner(object));
    anim_step_object(object);
}

// Kind 97, the knock-out screen (list 2).
void knockout_screen_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = effect_start(object);
    o->faces_right = 0;
    fighter_object_animation(object, owner, 7);
    o->timer = 9;
    o->active = 1;
    set_view_reach(object);
    set_blend(object, 4, 5);
}

// Kind 98, the front part (shown by the frames' byte 12, fighter 13's).
void front_part_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = effect_start(object);
    fighter_object_animation(object, owner, o->number);
    fighter_object_take_place(object, owner);
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
    o->faces_right = fv(owner)->faces_right;
    o->active = 0;
    set_view_reach(object);
    set_blend(object, 4, 1);
}

const ObjectStepTable intro_glow_steps = {intro_glow_init, intro_glow_main, obj_next_level, obj_free};
const ObjectStepTable landing_steps = {landing_init, obj_step_until_end, obj_next_level, obj_free};
const ObjectStepTable images_steps = {images_init, images_main, obj_next_level, obj_free};
const ObjectStepTable finish_steps = {finish_init, finish_main, obj_next_level, obj_free};
const ObjectStepTable knockout_screen_steps = {knockout_screen_init, fighter13_knockout_screen_main,
                                               obj_next_level, obj_free};
const ObjectStepTable front_part_steps = {front_part_init, fighter13_front_part_main, obj_next_level,
                                          obj_free};

// Kinds 93 to 96: the owner check, the draw group and order (and the scale), held during the
// opponent's flash.
void effect_kind(Object* object, const ObjectStepTable* steps, int scale) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    follow_group(object, owner, scale);
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(steps, object, &effect_steps_log);
}
void intro_glow_kind(Object* object, uint32_t) {
    effect_kind(object, &intro_glow_steps, 0);
}
void landing_kind(Object* object, uint32_t) {
    effect_kind(object, &landing_steps, 0);
}
void images_kind(Object* object, uint32_t) {
    effect_kind(object, &images_steps, 1);
}
void finish_kind(Object* object, uint32_t) {
    effect_kind(object, &finish_steps, 1);
}
// Kind 97: on the screen in draw group 7 at 1.4 times its owner's size, never held.
void knockout_screen_kind(Object* object, uint32_t) {
    if (!fighter13_knockout_screen_place(object, 113)) return;
    ObjectView* o = view(object);
    o->scale[0] *= 1.4f;
    o->scale[1] *= 1.4f;
    obj_run_step_table(&knockout_screen_steps, object, &effect_steps_log);
}
// Kind 98: drawn in front of the owner.
void front_part_kind(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{1, 0, 0}, &front_part_steps, &effect_steps_log);
}

const FighterModuleKind kinds[] = {
    {86, projectile_kind},
    {87, projectile_kind},
    {88, projectile_kind},
    {89, projectile_kind},
    {90, projectile_kind},
    {REAR_PART_KIND, fighter13_back_part},
    {INTRO_GLOW_KIND, intro_glow_kind},
    {LANDING_KIND, landing_kind},
    {IMAGES_KIND, images_kind},
    {FINISH_KIND, finish_kind},
    {KNOCKOUT_SCREEN_KIND, knockout_screen_kind},
    {FRONT_PART_KIND, front_part_kind},
};

// The effect objects by type: kind, number, item and list (a kind of 0: none).
struct EffectRow {
    uint8_t kind, number, item, list;
};
const EffectRow effect_rows[] = {
    {FRONT_PART_KIND, 2, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {INTRO_GLOW_KIND, 2, 0, 0},
    {LANDING_KIND, 3, 0, 0},
    {LANDING_KIND, 3, 1, 0},
    {IMAGES_KIND, 4, 0, 0},
    {KNOCKOUT_SCREEN_KIND, 5, 0, 2},
    {FINISH_KIND, 5, 8, 0},
};
enum : uint32_t { EFFECT_TYPES = sizeof effect_rows / sizeof effect_rows[0], IMAGES_TYPE = 6 };

void spawn_effect_row(Fighter* fighter, const EffectRow& row, uint8_t item) {
    Object* object = fighter_object_spawn_in(fighter, row.list, row.kind, row.number);
    if (!object) return;
    view(object)->item = item;
    fighter_object_take_place(object, fighter);
}

} // namespace

// ---------------------------------------------------------------- the slots

Fighter* fighter45_spawn_projectile(Fighter* fighter, uint8_t variant) {
    if (variant >= sizeof shot_groups) {
        fighter_table_index_refused(&shot_variants_log, variant, sizeof shot_groups, "nothing is made");
        return nullptr;
    }
    return fighter_shot_spawn(fighter, FIGHTER45_FIRST_SHOT_KIND + shot_groups[variant], variant);
}

void fighter45_spawn_effect(Fighter* fighter, uint32_t type) {
    if (type >= EFFECT_TYPES || effect_rows[type].kind == 0) {
        fighter_table_index_refused(&effect_types_log, type, EFFECT_TYPES, "nothing is made");
        return;
    }
    const EffectRow& row = effect_rows[type];
    spawn_effect_row(fighter, row, row.item);
    if (type == IMAGES_TYPE) spawn_effect_row(fighter, row, 1);
}

void fighter45_setup(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_is_human(fighter)) f->level = COMPUTER_LEVEL;
    f->character_flag = 0;
    fighter_object_spawn(fighter, REAR_PART_KIND, 0);
    fighter45_spawn_effect(fighter, 0);
}

void fighter45_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

void fighter45_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter45_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter45_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_is_kick && f->attack_strength == 1 && f->direction == 1 && (f->held_for_moves & DOWN) &&
        int(f->y) - int(f->floor_y) > 64) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        anim_set_fighter(fighter, 3, 31);
        return;
    }
    fighter_start_normal_attack(fighter);
}

// Moves 13 and 14: the list on the move's own record and both buttons pressed again.
static int check_two_button_start(Fighter* fighter, uint16_t move, const uint16_t* list, int kicks) {
    FighterView* f = fv(fighter);
    if (!cmd_match(fighter, fighter_move_record(fighter, move), list)) return 0;
    if (!(kicks ? cmd_two_kicks_again_pressed(fighter) : cmd_two_punches_again_pressed(fighter))) return 0;
    if (!fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    f->move_number = move;
    f->attacking = 1;
    face_opponent(fighter);
    return 1;
}

void fighter45_command_check(Fighter* fighter) {
    if (fighter13_check_sequence_super(fighter)) return;
    if (fighter_check_top_super(fighter, 12, list_l)) return;
    if (fighter13_check_supers_and_teleports(fighter)) return;
    if (fighter13_check_shots_and_hops(fighter)) return;
    if (check_two_button_start(fighter, 13, list_m, 0)) return;
    if (check_two_button_start(fighter, 14, list_n, 1)) return;
    if (cmd_check_taunt(fighter, 18)) return;
    cmd_check_counter_attack(fighter, 6);
}

int fighter45_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint16_t move = f->move_number;
    if (move == 8 || (move >= 15 && move <= 17)) { // the teleports
        f->direction = uint8_t(f->computer_walk_direction ^ f->faces_right);
        if (f->attack_strength == 0) f->attack_is_kick = 1;
        f->attacking = 0;
        return 1;
    }
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(45)

const FighterDescriptor fighter45_descriptor =
    FIGHTER_DESCRIPTOR(45, fighter45_setup, fighter45_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter45_module = fighter_module(45, &fighter45_descriptor, kinds);
