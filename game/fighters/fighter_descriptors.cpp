// The 48 fighters' descriptors, the twelve dispatchers and the shared slot routines. Each row
// is its fighter's module row (modules.def); the modules' registration puts rows in and takes
// its own back.
#include "game/effects/effects.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/module_list.h"
#include "runtime/anim.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

void fighter_slot_empty(Fighter*) {}
int fighter_slot_never(Fighter*) {
    return 0;
}

namespace {

// The game's module row of a fighter number, or null when modules.def has no line for it.
const FighterDescriptor* module_row(int character) {
    uint32_t count = 0;
    const FighterModuleLine* lines = fighter_module_list(&count);
    for (uint32_t i = 0; i < count; ++i)
        if (lines[i].character == character && lines[i].module && lines[i].module->descriptor)
            return lines[i].module->descriptor;
    return nullptr;
}

// The rows the table points at: each fighter's module row, copied in at start-up (the modules'
// constants are constant-initialised, so they are there before this runs) and put in again by
// the registration's take-back. A number without a module keeps an empty row: nothing runs.
FighterDescriptor rows[FIGHTER_CHARACTERS];

struct ModuleRowsAtStart {
    ModuleRowsAtStart() {
        for (int c = 0; c < int(FIGHTER_CHARACTERS); ++c)
            fighter_descriptor_install(c, nullptr);
    }
};
ModuleRowsAtStart g_module_rows_at_start;

const FighterDescriptor* const* g_table = fighter_descriptors;

// The descriptor of a fighter's number, or null for a number past 47 (logged once a run).
const FighterDescriptor* descriptor_of(const Fighter* fighter) {
    const uint8_t c = view(fighter)->character;
    if (c < FIGHTER_CHARACTERS) return g_table[c];
    static int logged;
    if (!logged++) log_line("fighters: fighter number %d has no descriptor; nothing runs", c);
    return nullptr;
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
    if (!row) row = module_row(character);
    rows[character] = row ? *row : FighterDescriptor{};
}

void fighter_set_descriptor_table(const FighterDescriptor* const* table) {
    g_table = table ? table : fighter_descriptors;
}

namespace {
// A slot every row owes that a row lacks (a fighter number without a module): nothing runs,
// logged once a slot a run.
void slot_unfilled(const Fighter* fighter, const char* slot, int* logged) {
    if (!(*logged)++)
        log_line("fighters: fighter %d's descriptor row has no %s routine; nothing runs",
                 view(fighter)->character, slot);
}
} // namespace

#define DISPATCH(name, slot, owed)                                                                           \
    void name(Fighter* fighter) {                                                                            \
        const FighterDescriptor* d = descriptor_of(fighter);                                                 \
        if (!d) return;                                                                                      \
        if (d->slot) {                                                                                       \
            d->slot(fighter);                                                                                \
        } else if (owed) {                                                                                   \
            static int logged;                                                                               \
            slot_unfilled(fighter, #slot, &logged);                                                          \
        }                                                                                                    \
    }
DISPATCH(fighter_call_setup, setup, 1)
DISPATCH(fighter_call_win_pose, win_pose, 1)
DISPATCH(fighter_call_intro_pose, intro_pose, 1)
DISPATCH(fighter_call_ground_attack, ground_attack, 1)
DISPATCH(fighter_call_jump_attack_start, jump_attack_start, 1)
DISPATCH(fighter_call_command_check, command_check, 1)
DISPATCH(fighter_call_special_steps, special_steps, 1)
DISPATCH(fighter_call_throw_steps, throw_steps, 1)
DISPATCH(fighter_call_reset_inputs, reset_inputs, 0)
#undef DISPATCH

int fighter_call_cpu_move_ready(Fighter* fighter) {
    const FighterDescriptor* d = descriptor_of(fighter);
    if (!d) return 0;
    if (d->cpu_move_ready) return d->cpu_move_ready(fighter);
    static int logged;
    slot_unfilled(fighter, "cpu_move_ready", &logged);
    return 0;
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
