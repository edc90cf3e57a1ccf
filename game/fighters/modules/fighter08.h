#pragma once
// Fighter 8's module: charged rushes and wall jumps (a dive that can grab, a claw dash, a super
// dive), a somersault kick, a super rush, a super grab that needs the claw, two backward hops,
// the air grabs, the taunt and the guard counter, four throws, its intros and win poses; and its
// objects: the worn mask and claw (kinds 122, 124), the same pieces fallen (123, 125) and the
// effects of its poses (126). Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The special of a pair of buttons pressed together (the press test: cmd_two_punches_again_pressed
// or cmd_two_kicks_again_pressed): when the test answers 1 and fighter_may_start_special allows,
// fighter_mark_special_start, the fighter faces the opponent, move_number = move, attacking 1 and
// attack_strength 0, and 1 is answered; else 0 and nothing changes.
int fighter08_check_pressed_special(Fighter* fighter, uint16_t move, FighterAnswer pressed);

// An effect of the poses (kind 126): number 0 the thrown piece, 1 the intro's effect; argument
// its Object.item. Null, and nothing made, when the object pool is empty.
Object* fighter08_spawn_effect(Fighter* fighter, uint8_t number, uint8_t argument);

void fighter08_setup(Fighter* fighter);
void fighter08_win_pose(Fighter* fighter);
void fighter08_intro_pose(Fighter* fighter);
void fighter08_ground_attack(Fighter* fighter);
void fighter08_command_check(Fighter* fighter);
int fighter08_cpu_move_ready(Fighter* fighter);
void fighter08_special_steps(Fighter* fighter);
void fighter08_throw_steps(Fighter* fighter);

extern const FighterDescriptor fighter08_descriptor;
extern const FighterModule fighter08_module;
