// The round's opening and closing states: the intro (levels (1, 7)), the win pose (1, 4), the
// lose pose (1, 5), the knocked-out fighter (1, 6), the entries of the time-over and round-end
// poses, and the marks in GameState.poses_ended that battle mode waits for before it ends the
// round. A state or a replay may carry any r2 or r3: a step past its table runs nothing
// (logged once a table).
#include "game/effects/matchobj.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit_common.h"
#include "runtime/anim.h"
#include "runtime/records.h"

namespace {

enum : int32_t {
    START = 0x8000,         // the Start button in a button word
    ATTACK_BUTTONS = 0x770, // punches and kicks
    ANIMATION_ENDED = 0x80, // Fighter.animation_flags
    START_X = 100,          // side 0 starts at -100, side 1 at 100
    WIN_TIME = 10,
    POSE_WAIT = 10,
    ROUND_WON = 1,
    ROUND_LOST_POSE = 2,
    DRAWS = 6, // the module's win poses
};

void bad_step(int* logged, const char* table, int step) {
    if (!(*logged)++) log_line("fighters: a %s step past its table (%d); nothing runs", table, step);
}

int held_start(const FighterView* f) {
    return (fighter_button_word(f->buttons_by_position, 0) & START) != 0;
}
int presses_attack(const FighterView* f) {
    return !f->computer && (fighter_button_word(f->buttons, 2) & ATTACK_BUTTONS) != 0;
}
// The opponent in its win, lose or knocked-out pose.
int opponent_posing(const Fighter* fighter) {
    const uint8_t r1 = fv(fighter_other(fighter))->state[1];
    return r1 >= 4 && r1 <= 6;
}
// A boss fighter (45 or 46) under the computer's control.
int computer_boss(const FighterView* f) {
    return f->computer && (f->character == 45 || f->character == 46);
}

void mark_side(int side) {
    GameStateView* g = game_state_view();
    if (g->clock_hold == 0) g->poses_ended = uint8_t(g->poses_ended | (1 << (side & 1)));
}

// 1 when the fighter's intro is played: skipped against a computer boss or between two
// computers; a computer boss always plays (but for the team rule); a human holding Start skips
// it, and so does anyone whose human opponent holds Start; in a team mode with bit 0 set only
// round 0 has intros.
int plays_intro(const Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    const GameStateView* g = game_state_view();
    if (computer_boss(o) || (f->computer && o->computer)) return 0;
    if ((g->team_mode & 1) && g->round != 0) return 0;
    if (computer_boss(f)) return 1;
    if (!f->computer && held_start(f)) return 0;
    if (!o->computer && held_start(o)) return 0;
    return 1;
}

void win_step(Fighter* fighter) {
    static int logged;
    FighterView* f = fv(fighter);
    switch (f->state[2]) {
    case 0:
        fighter_win_start(fighter);
        break;
    case 1:
        if (--f->action_timer <= 0) {
            f->state[2] = 2;
            f->win_pose_wait = POSE_WAIT;
        }
        anim_step_fighter(fighter);
        break;
    case 2:
        if (f->win_pose_wait) --f->win_pose_wait;
        if (f->win_pose_wait == 0) f->state[2] = 3;
        fighter_call_win_pose(fighter);
        break;
    case 3:
        if (presses_attack(f) && opponent_posing(fighter)) mark_side(fighter_side_of(fighter));
        fighter_call_win_pose(fighter);
        break;
    default:
        bad_step(&logged, "win pose", f->state[2]);
        break;
    }
}

} // namespace

void fighter_state_intro(Fighter* fighter) {
    static int logged;
    switch (fv(fighter)->state[2]) {
    case 0:
        fighter_intro_decide(fighter);
        break;
    case 1:
        fighter_call_intro_pose(fighter);
        break;
    default:
        bad_step(&logged, "intro", fv(fighter)->state[2]);
        break;
    }
}

void fighter_intro_decide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[2] = 1;
    if (plays_intro(fighter)) {
        fighter_call_intro_pose(fighter);
        return;
    }
    f->state[2] = 2;
    fighter_reset_to_start(fighter);
}

void fighter_reset_to_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int32_t x = fighter_side_of(fighter) ? START_X : -START_X;
    f->x_fixed = int32_t(uint32_t(x) << 16);
    f->y_fixed = int32_t(uint32_t(f->y_fixed) & 0xFFFF0000u);
    f->depth_fixed = 0;
    f->floor_y = 0;
    fighter_return_to_stand(fighter);
}

void fighter_state_win(Fighter* fighter) {
    win_step(fighter);
}

void fighter_win_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[2] = 1;
    f->action_timer = WIN_TIME;
    fighter_end_groove_mode(fighter);
    anim_step_fighter(fighter);
}

void fighter_state_lose(Fighter* fighter) {
    fighter_call_lose_pose(fighter);
}

void fighter_lose_common_step(Fighter* fighter) {
    static int logged;
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0:
        f->state[3] = 1;
        f->faces_right = f->opponent_on_right;
        fighter_end_groove_mode(fighter);
        anim_set_fighter(fighter, 0, 0);
        break;
    case 1:
        if (!game_state_view()->slow_frames) ++f->state[3];
        anim_step_fighter(fighter);
        break;
    case 2:
        f->state[3] = 3;
        anim_set_fighter(fighter, 0, f->round_result == ROUND_LOST_POSE ? 43 : 42);
        break;
    case 3:
        fighter_step_mark_pose_end(fighter);
        break;
    default:
        bad_step(&logged, "lose pose", f->state[3]);
        break;
    }
}

void fighter_state_knocked_out(Fighter* fighter) {
    static int logged;
    FighterView* f = fv(fighter);
    switch (f->state[2]) {
    case 0:
        f->state[2] = 1;
        f->action_timer = WIN_TIME;
        fighter_end_groove_mode(fighter);
        break;
    case 1:
        if (f->action_timer) {
            --f->action_timer;
        } else {
            const int side = fighter_side_of(fighter);
            mark_side(side);
            if (presses_attack(f) && opponent_posing(fighter)) mark_side(side ^ 1);
        }
        anim_step_fighter(fighter);
        fighter_keep_on_screen(fighter);
        break;
    default:
        bad_step(&logged, "knocked-out", f->state[2]);
        break;
    }
}

void fighter_enter_time_over_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    if (game_state_view()->winner_side == side)
        fighter_set_levels(fighter, 1, 4, 0, 0);
    else
        fighter_set_levels(fighter, 1, 5, 0, 0);
    if (!f->computer) f->had_time_over |= 1;
    f->faces_right = f->opponent_on_right;
    f->invulnerable = 1;
    anim_set_fighter(fighter, 0, 0);
}

void fighter_enter_round_end_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->custom_combo_time) {
        f->custom_combo_time = 0;
        f->meter = 0;
    }
    const int idle = f->state[0] == 1 && f->state[1] == 0 && f->state[2] == 0 && f->state[3] == 1;
    if (!idle) anim_set_fighter(fighter, 0, 0);
    if (f->round_result == ROUND_WON) {
        fighter_set_levels(fighter, 1, 4, 0, 0);
        f->win_pose_draw = uint8_t(matchobj_random() % DRAWS);
    } else {
        fighter_set_levels(fighter, 1, 5, 0, 0);
    }
    f->invulnerable = 1;
    f->faces_right = f->opponent_on_right;
}

void fighter_end_groove_mode(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->groove) {
    case 1:
        if (f->custom_combo_time) {
            f->custom_combo_time = 0;
            f->meter = 0;
        }
        break;
    case 3:
        f->meter_refill_time = 0;
        f->max_mode = 0;
        f->meter = 0;
        break;
    case 4:
        f->max_mode = 0;
        break;
    case 5:
        if (f->max_mode) {
            f->max_mode = 0;
            f->meter = 0;
        }
        break;
    default:
        break;
    }
}

void fighter_mark_pose_end(Fighter* fighter) {
    mark_side(fighter_side_of(fighter));
}

void fighter_step_mark_pose_end(Fighter* fighter) {
    if (fv(fighter)->animation_flags & ANIMATION_ENDED) fighter_mark_pose_end(fighter);
    anim_step_fighter(fighter);
}
