#pragma once
// Fighter 8's module: its special check of a pair pressed together, which fighter 4's module
// calls too. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include <stdint.h>

struct Fighter;

// The special of a pair of buttons pressed together (the press test: cmd_two_punches_again_pressed
// or cmd_two_kicks_again_pressed): when the test answers 1 and fighter_may_start_special allows,
// fighter_mark_special_start, the fighter faces the opponent, move_number = move, attacking 1 and
// attack_strength 0, and 1 is answered; else 0 and nothing changes.
int fighter08_check_pressed_special(Fighter* fighter, uint16_t move, FighterAnswer pressed);
