// Two fighter modules that break the determinism rules on purpose, for the determinism test's
// own test: one keeps a count outside game memory, one draws a random number on one run only.
// Each has one special (down, down-forward, forward + any punch), one normal, an intro that
// stands at once and the engine's other slots.
#include "game/fighters/modules/tests/broken_modules.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"

namespace {

const uint16_t special_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};

// The fault: a count the save does not carry and a fresh program does not reset.
int g_starts_outside;

void start_by_outside_count(Fighter* fighter) {
    next(fighter);
    fv(fighter)->action_timer_2 = int16_t(g_starts_outside++);
    anim_set_fighter(fighter, 2, 0);
}

// The fault: a draw on the program's first start of the move only.
int g_drawn;

void start_drawing_once(Fighter* fighter) {
    next(fighter);
    if (!g_drawn++) matchobj_random();
    anim_set_fighter(fighter, 2, 0);
}

const FighterRoutine outside_move[] = {start_by_outside_count, fighter_step_then_stand};
const FighterRoutine drawn_move[] = {start_drawing_once, fighter_step_then_stand};
FighterMovesLog outside_log{"the module that keeps a count outside", 0, 0};
FighterMovesLog drawn_log{"the module that draws once", 0, 0};
const FighterMove outside_moves[] = {fighter_move(outside_move)};
const FighterMove drawn_moves[] = {fighter_move(drawn_move)};

// Every normal the same attack, so that the round goes on after a normal.
void ground_attack(Fighter* fighter) {
    if (fv(fighter)->state[3] != 0) {
        fighter_attack_step(fighter);
        return;
    }
    next(fighter);
    fighter_start_attack(fighter, 0);
}
void check_special(Fighter* fighter) {
    cmd_check_special(fighter, 0, special_command, 0, cmd_take_punch_strength);
}
void outside_steps(Fighter* fighter) {
    fighter_run_move(outside_moves, &outside_log, fighter);
}
void drawn_steps(Fighter* fighter) {
    fighter_run_move(drawn_moves, &drawn_log, fighter);
}

constexpr FighterDescriptor row(FighterRoutine special_steps) {
    return FighterDescriptor{fighter_slot_empty,
                             fighter_slot_empty,
                             fighter_return_to_stand,
                             ground_attack,
                             fighter_start_normal_attack,
                             check_special,
                             fighter_slot_never,
                             special_steps,
                             nullptr,
                             fighter_slot_empty,
                             nullptr,
                             nullptr};
}
const FighterDescriptor outside_row = row(outside_steps);
const FighterDescriptor drawn_row = row(drawn_steps);

} // namespace

const FighterModule kept_outside_module = {KEPT_OUTSIDE_CHARACTER, &outside_row, nullptr, 0};
const FighterModule drawn_once_module = {DRAWN_ONCE_CHARACTER, &drawn_row, nullptr, 0};
