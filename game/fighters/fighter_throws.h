#pragma once
// Throws and grabs: the range tests of a throw entry (a row of the thrower's HitData, whose box
// is the range), the ordinary throw's attempt, the grab and the throw's hits, the thrown states
// with the escape, hold throws with mashing, and the victim's placement frame by frame from the
// thrower's throw-position table. The fighter modules call these from their throw steps with
// the thrower first. Game fiber only; every routine takes Fighters of game memory.
//
// throw_check_ground, throw_check_air, throw_hold_start and throw_hit are declared in engine.h.
#include <stdint.h>

struct Fighter;

// Range tests: 1 when the throw of entry i can start now.
int throw_check_any(Fighter* thrower, uint8_t entry);
int throw_check_standing(Fighter* thrower, uint8_t entry);
int throw_check_grounded_air_range(Fighter* thrower, uint8_t entry);
int throw_check_special_ground(Fighter* thrower, uint8_t entry);
int throw_check_special_any(Fighter* thrower, uint8_t entry);
// The shared parts: the victim throwable now by this thrower; the entry's box against the
// victim's throwable box (both 1: the vertical axis too).
int throw_target_ok(Fighter* thrower, Fighter* victim);
int throw_in_range(Fighter* thrower, Fighter* victim, uint32_t entry, int both);

// The grab and the hits (a row outside the thrower's data does nothing, logged once).
void throw_start(Fighter* thrower);
void throw_grab(Fighter* thrower, uint32_t entry);
void throw_grab_hold(Fighter* thrower, uint32_t entry);
int throw_hit_no_meter(Fighter* thrower, int32_t entry);
int throw_hit_plain(Fighter* thrower, int32_t entry);
// A hold throw's frame: 1 when its time (the thrower's wait_timer) has run out.
int throw_hold_tick(Fighter* thrower, Fighter* victim);
void throw_hold_mash_animate(Fighter* thrower);
// The placement of the other fighter from the thrower's row (while its throw role is set).
void throw_place_victim(Fighter* thrower);
void throw_place_thrower(Fighter* thrower);
// The 8-byte row for the other fighter's number and this fighter's frame, or null.
const uint8_t* throw_position_row(Fighter* self, Fighter* other);
// The escape of the victim from its thrower.
void throw_escape(Fighter* victim);

// The steps of the throwing (r2) and thrown (r3) tables.
void throw_attempt_start(Fighter* fighter);
void throw_attempt(Fighter* fighter);
void throw_missed(Fighter* fighter);
void thrown_start(Fighter* fighter);
void thrown_escape_window(Fighter* fighter);
void thrown_escape_recoil(Fighter* fighter);

// The hold-throw log, kept by the program outside the game memory (a state load leaves it):
// at most 32 triples of fighter number, throw kind and the smallest step in which a hold's
// tick ran. 1 when either fighter in its own throw steps is at or past its logged step.
int throw_hold_in_logged_step(void);
enum : uint32_t { THROW_HOLD_LOG_SIZE = 32 };
struct ThrowHoldEntry {
    uint8_t character, throw_kind, step;
};
struct ThrowHoldLog {
    uint32_t count;
    ThrowHoldEntry entries[THROW_HOLD_LOG_SIZE];
};
const ThrowHoldLog* throw_hold_log(void);
void throw_hold_log_reset(void); // the program's start (and the test kit's reset)
