#pragma once
// The groove techniques' routines that other states, the fighter modules and the computer
// player use beside the states themselves (engine.h names the states and the starts). Game
// fiber only; each takes a Fighter of game memory.
#include <stdint.h>

struct Fighter;

// The manual charge's gauge step of a frame (groove 3; groove 5 only checks its full gauge): 1
// once max mode runs.
int fighter_meter_charge_step(Fighter* fighter);
// The dodge's recovery step, entered and run at once (its level by the state that runs the
// dodge's steps).
void fighter_dodge_recover(Fighter* fighter);
// The dodge attack: levels (1, 0, 14, 4), animation 71 for a punch, else 72.
void fighter_start_dodge_attack(Fighter* fighter);
// 1 for a human whose buffer (Fighter.pressed_saved) holds an attack button.
int fighter_buffered_attack(Fighter* fighter);
// 1 when a running custom combo lets the fighter chain its next hit now.
int fighter_custom_combo_chain_ready(Fighter* fighter);
// The parry's step (levels (1, 0, 13, 0)) and the just defend's (levels (1, 0, 18, 0), and the
// safe fall's last step).
void fighter_parry_step(Fighter* fighter);
void fighter_just_defend_step(Fighter* fighter);
