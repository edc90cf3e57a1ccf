// The 48 fighters' descriptors, the twelve dispatchers and the shared slot routines. A module
// that lands puts its own routines into its row; until then a row holds the shared routines
// its slots name and fighter_slot_empty elsewhere.
#include "game/effects/effects.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_interim.h"
#include "runtime/anim.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

void fighter_slot_empty(Fighter*) {}
int fighter_slot_never(Fighter*) {
    return 0;
}

namespace {

constexpr FighterRoutine E = fighter_slot_empty;
constexpr FighterRoutine N = fighter_start_normal_attack;
constexpr FighterRoutine G = fighter_start_normal_attack_grounding;

// A row of a module not written yet: its slot 4 (the shared attack start or its own), the
// fall-back slots 8, 10 and 11 empty (null) unless its own routine goes there, and an intro
// that ends at once.
constexpr FighterDescriptor row(FighterRoutine jump_attack_start, FighterRoutine cpu_special = nullptr,
                                FighterRoutine reset_inputs = nullptr, FighterRoutine lose_pose = nullptr) {
    return FighterDescriptor{E,
                             E,
                             fighter_intro_pose_interim,
                             E,
                             jump_attack_start,
                             E,
                             fighter_slot_never,
                             E,
                             cpu_special,
                             E,
                             reset_inputs,
                             lose_pose};
}

// The rows of the fighters without a written module: the engine's shared routines alone (the
// modules' registration puts a written module's own row over its placeholder). Slot 8 of 44
// will be its slot 7's routine; 24 and 32 fill slot 10, 47 slot 11.
constexpr FighterDescriptor placeholder_rows[FIGHTER_CHARACTERS] = {
    row(N),                      // 0
    row(N),                      // 1
    row(E),                      // 2
    row(N),                      // 3
    row(E),                      // 4
    row(E),                      // 5
    row(G),                      // 6
    row(N),                      // 7
    row(N),                      // 8
    row(N),                      // 9
    row(E),                      // 10
    row(N),                      // 11
    row(N),                      // 12
    row(E),                      // 13
    row(E),                      // 14
    row(E),                      // 15
    row(E),                      // 16
    row(E),                      // 17
    row(N),                      // 18
    row(N),                      // 19
    row(N),                      // 20
    row(N, E),                   // 21
    row(N),                      // 22
    row(N, E),                   // 23
    row(E, E, E),                // 24
    row(N),                      // 25
    row(N),                      // 26
    row(E),                      // 27
    row(N),                      // 28
    row(N),                      // 29
    row(N),                      // 30
    row(E),                      // 31
    row(G, nullptr, E),          // 32
    row(E),                      // 33
    row(N),                      // 34
    row(E),                      // 35
    row(E),                      // 36
    row(N),                      // 37
    row(E),                      // 38
    row(N),                      // 39
    row(N),                      // 40
    row(N),                      // 41
    row(N),                      // 42
    row(N),                      // 43
    row(E, E),                   // 44
    row(E),                      // 45
    row(N),                      // 46
    row(E, nullptr, nullptr, E), // 47
};

// The rows the table points at: the placeholders until the modules' registration puts a
// module's own row in (fighter_descriptor_install).
FighterDescriptor rows[FIGHTER_CHARACTERS] = {
#define P(i) placeholder_rows[i]
    P(0),  P(1),  P(2),  P(3),  P(4),  P(5),  P(6),  P(7),  P(8),  P(9),  P(10), P(11),
    P(12), P(13), P(14), P(15), P(16), P(17), P(18), P(19), P(20), P(21), P(22), P(23),
    P(24), P(25), P(26), P(27), P(28), P(29), P(30), P(31), P(32), P(33), P(34), P(35),
    P(36), P(37), P(38), P(39), P(40), P(41), P(42), P(43), P(44), P(45), P(46), P(47),
#undef P
};

const FighterDescriptor* const* g_table = fighter_descriptors;

// The descriptor of a fighter's number, or null for a number past 47 (logged once a run).
const FighterDescriptor* descriptor_of(const Fighter* fighter) {
    const uint8_t c = view(fighter)->character;
    if (c < FIGHTER_CHARACTERS) return g_table[c];
    static int logged;
    if (!logged++) log_line("fighters: fighter number %d has no descriptor; nothing runs", c);
    return nullptr;
}

FighterView* fv(Fighter* fighter) {
    return view(fighter);
}

} // namespace

#define ROW(i) &rows[i]
const FighterDescriptor* const fighter_descriptors[FIGHTER_CHARACTERS] = {
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),  ROW(9),
    ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18), ROW(19),
    ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25), ROW(26), ROW(27), ROW(28), ROW(29),
    ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35), ROW(36), ROW(37), ROW(38), ROW(39),
    ROW(40), ROW(41), ROW(42), ROW(43), ROW(44), ROW(45), ROW(46), ROW(47),
};
#undef ROW

void fighter_descriptor_install(int character, const FighterDescriptor* row) {
    if (character < 0 || character >= int(FIGHTER_CHARACTERS)) return;
    rows[character] = row ? *row : placeholder_rows[character];
}

const FighterDescriptor* fighter_placeholder_row(int character) {
    if (character < 0 || character >= int(FIGHTER_CHARACTERS)) return nullptr;
    return &placeholder_rows[character];
}

void fighter_set_descriptor_table(const FighterDescriptor* const* table) {
    g_table = table ? table : fighter_descriptors;
}

#define DISPATCH(name, slot)                                                                                 \
    void name(Fighter* fighter) {                                                                            \
        if (const FighterDescriptor* d = descriptor_of(fighter))                                             \
            if (d->slot) d->slot(fighter);                                                                   \
    }
DISPATCH(fighter_call_setup, setup)
DISPATCH(fighter_call_win_pose, win_pose)
DISPATCH(fighter_call_intro_pose, intro_pose)
DISPATCH(fighter_call_ground_attack, ground_attack)
DISPATCH(fighter_call_jump_attack_start, jump_attack_start)
DISPATCH(fighter_call_command_check, command_check)
DISPATCH(fighter_call_special_steps, special_steps)
DISPATCH(fighter_call_throw_steps, throw_steps)
DISPATCH(fighter_call_reset_inputs, reset_inputs)
#undef DISPATCH

int fighter_call_cpu_move_ready(Fighter* fighter) {
    const FighterDescriptor* d = descriptor_of(fighter);
    return d && d->cpu_move_ready ? d->cpu_move_ready(fighter) : 0;
}

void fighter_call_cpu_special_steps(Fighter* fighter) {
    const FighterDescriptor* d = descriptor_of(fighter);
    if (!d) return;
    FighterRoutine r = d->cpu_special_steps ? d->cpu_special_steps : d->special_steps;
    if (r) r(fighter);
}

void fighter_call_lose_pose(Fighter* fighter) {
    const FighterDescriptor* d = descriptor_of(fighter);
    if (!d) return;
    if (d->lose_pose)
        d->lose_pose(fighter);
    else
        fighter_lose_common_step(fighter);
}

// ---------------------------------------------------------------- shared slot routines

void fighter_start_normal_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = 3;
    if (f->attack_strength > 2) return;
    const uint32_t base = f->direction ? (f->attack_is_kick ? 27 : 24) : (f->attack_is_kick ? 21 : 18);
    fighter_start_attack(fighter, base + f->attack_strength);
}

// A straight-up heavy punch goes on in the ground-attack state (1, 0, 5, 0), where the fighter's
// own slot 3 steps it; everything else starts as fighter_start_normal_attack.
void fighter_start_normal_attack_grounding(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->direction == 0 && f->attack_strength == 2 && !f->attack_is_kick) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        fighter_start_attack(fighter, 18 + 2);
        return;
    }
    fighter_start_normal_attack(fighter);
}

void fighter_intro_step(Fighter* fighter) {
    if (game_state_view()->intros_held) return;
    fighter_intro_step_free(fighter);
}

void fighter_intro_step_free(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!(f->animation_flags & 0x80)) return;
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}

void fighter_next_face_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    ++f->state[3];
    f->faces_right = f->opponent_on_right;
    anim_set_fighter(fighter, 0, 0);
}

void fighter_next_unless_slowed(Fighter* fighter) {
    if (!game_state_view()->slow_frames) ++fv(fighter)->state[3];
    anim_step_fighter(fighter);
}

void fighter_mark_jump_start(Fighter* fighter) {
    fv(fighter)->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
}

void fighter_air_steer_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const uint16_t held = f->held_for_moves & 0xC;
    if (f->frame_mark && held) {
        int32_t speed = f->jump_kind == 255 ? 0x10000 : f->jump_kind == 1 ? 0x28000 : 0x18000;
        if (held & 4) speed = -speed;
        if (f->faces_right) speed = -speed;
        f->speed_x = speed;
    } else {
        f->speed_x = 0;
    }
    if (fighter_move_and_land_test(fighter)) {
        fighter_enter_landing(fighter);
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
    }
}
