#pragma once
// The power gauge's routines beyond those of engine.h (fighter_meter_add, _gain, _check_full,
// _tick and the gains of a touch): the super's payment, the taunt's gift, the throws' checked
// adds and each groove's maximum. Game fiber only; every routine takes a Fighter of game memory.
#include <stdint.h>

struct Fighter;

// When a super starts: Fighter.invulnerable_time 2 and the groove's price (nothing under meter
// setting 3). The meter stays within 0 and the groove's maximum, even one loaded outside it.
void fighter_meter_pay_super(Fighter* fighter);
// When a taunt connects: the taunter's count and the opponent's gift by its groove.
void fighter_taunt_meter_gift(Fighter* fighter);
// The victim's gain of a touch: -1 none (and no full check), else the amount (0 allowed).
int32_t fighter_meter_victim_gain(Fighter* victim);
// The throws' adds: nothing for -1, else the amount added when not 0 and the full check.
void fighter_meter_add_checked(Fighter* fighter, int32_t amount);
void fighter_meter_victim_gain_apply(Fighter* fighter);
// The gauge maximum of a groove (0-5), 0 for any other number.
int32_t fighter_meter_maximum(int32_t groove);
// The groove techniques' charge step (groove 3's manual charge, the full check of groove 5),
// which the meter settings run: 1 when max mode has started or runs.
int fighter_meter_charge_step(Fighter* fighter);
