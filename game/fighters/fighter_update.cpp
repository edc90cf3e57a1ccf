// Both fighters' frame: facing, the pads, the order of the two updates, the frame rules, the
// control step, the timers, the routine-level step tables and the draw order; the common
// resets every state uses.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "draw/draw.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/snd_glue.h"
#include <stdlib.h>
#include <string.h>

const uint8_t draw_rank_by_character[FIGHTER_CHARACTERS] = {
    22, 21, 7,  24, 45, 33, 40, 38, 35, 44, 34, 5,  4, 19, 8, 16, 20, 23, 30, 28, 3,  29, 39, 41,
    46, 43, 14, 27, 1,  13, 0,  15, 31, 11, 17, 37, 9, 32, 2, 47, 36, 25, 6,  26, 10, 18, 42, 12,
};

namespace {

enum : uint32_t {
    FRAME_HIT_BOX = 9, // the animation frame's attack index
    PLAY_VERSUS = 2,
    FACING_SLACK = 8,
    REFILL_STEP = 200,
};

FighterView* other_of(const Fighter* fighter) {
    return fv(fighter_other(fighter));
}

void once(int* logged, const char* text, int value) {
    if (!(*logged)++) log_line("fighters: %s (%d); nothing runs", text, value);
}

// A routine of a step table by a routine-level byte: out of range nothing runs (logged once a
// table).
void run_table(const FighterRoutine* table, uint32_t count, uint8_t index, Fighter* fighter, int* logged,
               const char* name) {
    if (index < count && table[index]) {
        table[index](fighter);
        return;
    }
    once(logged, name, index);
}

const FighterRoutine r1_table[8] = {
    fighter_state_normal, fighter_state_hit,  fighter_state_throwing,    fighter_state_thrown,
    fighter_state_win,    fighter_state_lose, fighter_state_knocked_out, fighter_state_intro,
};

const FighterRoutine r2_table[20] = {
    fighter_state_idle,         fighter_state_crouch_change,
    fighter_state_walk,         fighter_state_jump,
    fighter_state_turn,         fighter_state_ground_attack,
    fighter_state_guard,        fighter_state_special,
    fighter_state_special,      fighter_state_dash,
    fighter_state_roll,         fighter_state_charge,
    fighter_state_air_recovery, fighter_state_parry,
    fighter_state_dodge,        fighter_state_custom_combo_start,
    fighter_state_run,          fighter_state_max_mode_start,
    fighter_state_just_defend,  fighter_state_counter_move,
};

// Fighter.no_throw_escape of each activity, set before it steps (2: just defend, which also
// keeps the fighter unthrowable for 6 frames).
const uint8_t r2_no_escape[20] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 2, 1};

int in_hit_stop(const FighterView* f) {
    return f->hit_freeze != 0 || f->hold_freeze != 0;
}

int either_flash(void) {
    return fighter_super_flash_active();
}

void count_down(uint8_t* value) {
    if (*value) --*value;
}

void sides_sound_tag(Fighter* fighter) {
    if (port_switches & SWITCH_ENGINE_4000) snd_queue_set_side(fighter_side_of(fighter));
}

uint8_t* refill_mark(int side) {
    return reinterpret_cast<uint8_t*>(&battle_view()->life_refill_mark) + side;
}

void refill_toward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    if (!*refill_mark(side)) {
        fighter_life_refill_wait(fighter);
        return;
    }
    const int32_t target =
        game_state_view()->play_mode == PLAY_VERSUS ? f->refill_most_versus : f->max_health;
    if (f->health == target) {
        *refill_mark(side) = 0;
        return;
    }
    int32_t health = f->health + REFILL_STEP;
    if (health > target) health = target;
    f->health = int16_t(health);
}

void life_setting(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    switch (game_state_view()->life_setting[side]) {
    case 0:
    case 3:
        return;
    case 1:
        if (f->health > f->danger_health) {
            f->health = f->danger_health;
            *refill_mark(side) = 0;
        }
        if (!*refill_mark(side)) {
            fighter_life_refill_wait(fighter);
            return;
        }
        if (f->health + REFILL_STEP > f->danger_health) {
            f->health = f->danger_health;
            *refill_mark(side) = 0;
            fighter_life_refill_wait(fighter);
            return;
        }
        refill_toward(fighter);
        return;
    default:
        refill_toward(fighter);
        return;
    }
}

void guard_meter_setting(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t mode = game_state_view()->guard_meter_mode[fighter_side_of(fighter)];
    if (mode == 0 && f->guard_meter_mode_seen == 1) fighter_guard_meter_reset(fighter);
    if (mode == 1 && f->guard_meter > 0) f->guard_meter = 0;
    if (mode != f->guard_meter_mode_seen) {
        fighter_guard_recovery_next(fighter);
        f->guard_meter_mode_seen = mode;
    }
}

// The distance to the opponent, its place moved by its body box when its hurt-box set names one.
void measure_distance(Fighter* fighter) {
    static int bad;
    FighterView* f = fv(fighter);
    const FighterView* o = other_of(fighter);
    int32_t reference = o->x;
    const uint8_t* set = static_cast<const uint8_t*>(o->hurt_boxes);
    if (set && gmem_holds_data(set, 4) && set[3]) {
        const uint8_t* box = static_cast<const uint8_t*>(o->body_boxes);
        if (box && gmem_holds_data(box + 8 * set[3], 8)) {
            int16_t dx, half_width;
            memcpy(&dx, box + 8 * set[3], 2);
            memcpy(&half_width, box + 8 * set[3] + 4, 2);
            reference += f->opponent_on_right == 1 ? dx - half_width : half_width - dx;
        } else {
            once(&bad, "a body box outside the fighter's data", set[3]);
        }
    }
    f->distance = int16_t(abs(int16_t(reference) - f->x));
}

void knockout_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->knockout_stage == 2) {
        f->knockout_stage = 3;
        f->knockout_timer = 3;
        hit_finish_slow_motion(fighter, 0);
    }
    if (f->knockout_stage != 3) return;
    if (f->knockout_timer) --f->knockout_timer;
    if (f->knockout_timer) return;
    f->knockout_stage = 4;
    const FighterView* o = other_of(fighter);
    if (o->character == 45 && o->character_flag) return;
    gsnd_fighter_sound(fighter, f->hit_reaction == 34 ? 23 : 0);
}

void clear_hit_id(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t* frame = static_cast<const uint8_t*>(f->frame);
    if (!f->collides || !frame || !gmem_holds_data(frame, 20)) return;
    if (frame[FRAME_HIT_BOX] == 0) other_of(fighter)->hit_id_taken = 0;
}

void throw_order(Fighter* first, Fighter* second) {
    fighter_update_one(first);
    fighter_update_one(second);
}

// The draw group of each fighter from their draw values and throws.
void draw_order(void) {
    FighterView* a = fv(fighter_of_side(0));
    FighterView* b = fv(fighter_of_side(1));
    if (a->draw_order_override || b->draw_order_override) {
        a->draw_priority = b->draw_priority = 0;
        if (int8_t(a->draw_order_override) > 0 || int8_t(b->draw_order_override) < 0)
            b->draw_priority = 8;
        else
            a->draw_priority = 8;
    } else {
        fighter_compute_draw_order(fighter_of_side(0));
        fighter_compute_draw_order(fighter_of_side(1));
        if (a->throw_role || b->throw_role) {
            FighterView* holder = a->throw_role == 1 ? a : b;
            FighterView* held = holder == a ? b : a;
            if (held->thrown_in_front) {
                held->draw_group = 4;
                holder->draw_group = 3;
            } else {
                holder->draw_group = 4;
                held->draw_group = 3;
            }
            return;
        }
    }
    const int a_behind = int16_t(a->draw_priority) < int16_t(b->draw_priority);
    a->draw_group = a_behind ? 3 : 4;
    b->draw_group = a_behind ? 4 : 3;
}

} // namespace

void fighter_update_both(void) {
    Fighter* f0 = fighter_of_side(0);
    Fighter* f1 = fighter_of_side(1);
    FighterView* a = fv(f0);
    FighterView* b = fv(f1);
    for (int side = 0; side < 2; ++side) {
        FighterView* f = side ? b : a;
        const FighterView* o = side ? a : b;
        if (abs(int32_t(f->x) - int32_t(o->x)) > FACING_SLACK) f->opponent_on_right = f->x < o->x;
    }
    a->airborne_before = a->airborne;
    b->airborne_before = b->airborne;
    a->reversal = b->reversal = 0;
    if (!game_state_view()->frozen) {
        fighter_read_pad(f0);
        fighter_read_pad(f1);
        if (a->throw_role > 0) {
            throw_order(f0, f1);
        } else if (a->throw_role < 0) {
            throw_order(f1, f0);
        } else if (b->throw_role != 0) {
            throw_order(f1, f0);
        } else {
            Fighter* first = (matchobj_random() & 1) ? f1 : f0;
            Fighter* second = first == f0 ? f1 : f0;
            throw_order(first, second);
            if (fv(first)->throw_role < 0) fighter_update_one(first);
        }
        snd_queue_flush();
    }
    draw_order();
}

void fighter_update_one(Fighter* fighter) {
    FighterView* f = fv(fighter);
    sides_sound_tag(fighter);
    if (f->state[0] == 0) {
        fighter_spawn(fighter);
        f->active = 1;
        f->faces_right = uint8_t(fighter_side_of(fighter) ^ 1);
        return;
    }
    fighter_frame_rules(fighter);
}

void fighter_frame_rules(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = other_of(fighter);
    if (f->collides) measure_distance(fighter);
    if (!(f->super_flash && o->super_flash) && f->state[2] != 8) fighter_meter_tick(fighter);
    // In training the life slot's cap holds first (outside it the slots are not the fight's).
    if (game_state_view()->play_mode == 3) fighters_hooks.training_cap_life(fighter);
    if (fighters_hooks.training_life_managed(fighter_side_of(fighter)))
        fighters_hooks.training_refill_life(fighter);
    else if (f->state[1] == 0 && !either_flash())
        life_setting(fighter);
    guard_meter_setting(fighter);
    fighter_control_and_step(fighter);
}

void fighter_control_and_step(Fighter* fighter) {
    static int bad_r1;
    FighterView* f = fv(fighter);
    if (!(other_of(fighter)->super_flash && !f->super_flash)) {
        if (!f->computer)
            fighter_human_control(fighter);
        else if (cpu_decision_due(fighter))
            cpu_start_decision(fighter);
        fighter_tick_timers(fighter);
        run_table(r1_table, 8, f->state[1], fighter, &bad_r1, "a situation past the fighter's table");
    }
    knockout_voice(fighter);
    clear_hit_id(fighter);
}

void fighter_run_state_step(Fighter* fighter) {
    static int bad_r2;
    FighterView* f = fv(fighter);
    const uint8_t r2 = f->state[2];
    if (r2 < 20) {
        f->no_throw_escape = r2_no_escape[r2] == 1;
        if (r2_no_escape[r2] == 2) f->throw_invulnerable_time = 6;
    }
    run_table(r2_table, 20, r2, fighter, &bad_r2, "an activity past the fighter's table");
}

void fighter_state_normal(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (in_hit_stop(f)) {
        const uint8_t flags = f->animation_flags;
        if (f->hold_freeze) {
            --f->hold_freeze;
            if (f->hit_freeze) --f->hit_freeze;
            if (flags & 2) anim_step_fighter(fighter);
        } else {
            --f->hit_freeze;
            if (flags & 1) anim_step_fighter(fighter);
        }
        f->pressed_saved = uint16_t(f->pressed_saved | (f->buttons[1] & 0xFFFF));
        fighter_keep_on_screen(fighter);
        return;
    }
    if (f->computer) {
        const GameStateView* game = game_state_view();
        if (!(game->not_fighting && game->controls_frozen && game->logic_paused)) {
            switch (f->state[2]) {
            case 9:
            case 10:
            case 12:
            case 13:
            case 14:
            case 15:
            case 17:
            case 18:
            case 19:
                break;
            default:
                cpu_step(fighter);
                if (f->state[1] == 2) {
                    fighter_control_and_step(fighter);
                    return;
                }
            }
        }
    }
    fighter_run_state_step(fighter);
    fighter_keep_on_screen(fighter);
}

void fighter_state_throwing(Fighter* fighter) {
    static int bad;
    run_table(throw_steps_throwing, 4, fv(fighter)->state[2], fighter, &bad, "a throw step past its table");
    if (fv(fighter)->throw_role == 0) fighter_keep_on_screen(fighter);
}

void fighter_state_thrown(Fighter* fighter) {
    static int bad;
    FighterView* f = fv(fighter);
    run_table(throw_steps_thrown, 3, f->state[3], fighter, &bad, "a thrown step past its table");
    if (f->edge_free) return;
    FighterView* o = other_of(fighter);
    f->at_wall = o->at_wall = 0;
    FighterView* left = f->x <= o->x ? f : o;
    FighterView* right = left == f ? o : f;
    const int32_t scroll = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll;
    const int32_t low = scroll - 160, high = scroll + 160;
    if (left->x <= low) {
        const int32_t move = low - left->x;
        left->x = int16_t(left->x + move);
        right->x = int16_t(right->x + move);
        left->at_wall = 1;
    }
    if (right->x >= high) {
        const int32_t move = right->x - high;
        left->x = int16_t(left->x - move);
        right->x = int16_t(right->x - move);
        right->at_wall = 2;
    }
}

void fighter_tick_timers(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int hit_stop = in_hit_stop(f);
    if ((port_rules & RULE_PROJECTILE_COUNT_RESET) && int8_t(f->projectiles) < 0) f->projectiles = 0;
    if (!either_flash() && !hit_stop) {
        count_down(&f->parry_auto_time);
        count_down(&f->just_defend_auto_time);
        for (int i = 0; i < 3; ++i) {
            count_down(&f->parry_time[i]);
            count_down(&f->parry_lock_time[i]);
            count_down(&f->just_defend_time[i]);
            count_down(&f->just_defend_lock_time[i]);
        }
    }
    count_down(&f->jump_turn_time);
    const int in_super = f->state[1] == 0 && f->state[2] == 8;
    if (f->custom_combo_time && !in_super) {
        if (--f->custom_combo_wait <= 0) {
            f->custom_combo_wait = 3;
            --f->custom_combo_time;
            if (f->custom_combo_time <= 0) {
                f->custom_combo_time = 0;
                f->pressed_saved = 0;
            }
        }
        f->meter = f->custom_combo_time;
    }
    if (in_super && f->custom_combo_time) f->meter = 0;
    count_down(&f->invulnerable_time);
    count_down(&f->activation_invulnerable_time);
    count_down(&f->strike_invulnerable_time);
    count_down(&f->reversal_window);
    if (!hit_stop) {
        if (f->guard_crush_time && !f->airborne) {
            if (int8_t(--f->guard_crush_time) <= 0) f->guard_crushed = f->guard_crush_time = 0;
        }
        count_down(&f->juggle_free_time);
        count_down(&f->throw_invulnerable_time);
    }
    const int16_t stun = int16_t(f->stun_timer);
    if (stun) {
        f->stun_timer = uint16_t(stun - 1);
        if (stun == 1 || stun < 0) f->stun_points = 0;
    }
    if (game_state_view()->guard_meter_mode[fighter_side_of(fighter)] == 0 && f->health >= 0) {
        if (f->after_hit_time) {
            --f->after_hit_time;
        } else if (f->guard_recovery_time && --f->guard_recovery_time == 0) {
            ++f->guard_meter;
            if (f->guard_meter < f->guard_meter_max) fighter_guard_recovery_next(fighter);
        }
    }
    if (f->shake_time) {
        --f->shake_time;
        f->shake = int8_t(f->shake_time & 1 ? -1 : 1);
    } else {
        f->shake = 0;
    }
}

void fighter_compute_draw_order(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->draw_priority_hint) return;
    const int air = f->airborne != 0, crouch = f->crouching != 0;
    auto three = [&](int a, int c, int s) { return air ? a : crouch ? c : s; };
    int cls = -1;
    const uint8_t r1 = f->state[1], r2 = f->state[2];
    if (r1 == 0 && r2 < 20) {
        switch (r2) {
        case 6:
        case 18:
        case 19:
            cls = 14;
            break;
        case 7:
        case 11:
            cls = three(5, 6, 7);
            break;
        case 8:
        case 15:
        case 17:
            cls = three(2, 3, 4);
            break;
        case 10:
        case 12:
            cls = 0;
            break;
        case 13:
            cls = 1;
            break;
        case 14:
            cls = f->state[3] == 4 ? three(8, 9, 10) : 15;
            break;
        case 5:
            cls = three(8, 9, 10);
            break;
        default:
            cls = three(11, 12, 13);
            break;
        }
    } else if (r1 == 1 || r1 == 5 || r1 == 6) {
        cls = 14;
    } else if (r1 == 4 || r1 == 7) {
        cls = three(11, 12, 13);
    }
    uint16_t value =
        cls >= 0 ? uint16_t(cls * 4096)
                 : uint16_t((port_switches & SWITCH_ENGINE_8) ? f->draw_priority & 0xF000 : f->draw_priority);
    value = uint16_t(value +
                     (f->character < FIGHTER_CHARACTERS ? draw_rank_by_character[f->character] * 16 : 256));
    if (fighter_side_of(fighter)) value = uint16_t(value + 8);
    f->draw_priority = value;
}
