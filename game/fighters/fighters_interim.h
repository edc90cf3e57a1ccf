#pragma once
// Interim: the parts of the fighter engine and its neighbours not built yet (hits, guards,
// grooves, specials, throws, poses, the computer player and the sprite drawer); tests drive
// them here.
#include <stdint.h>

struct Fighter;

struct FightersInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // What each activity not built yet does first, when set, and what the computer player's
    // step does (it may start a throw).
    void (*activity)(Fighter* fighter);
    void (*cpu_step)(Fighter* fighter);
};
extern FightersInterim fighters_interim;

// ---- The throw-sound test of the sound filter of frames run again: 1 while either fighter is
// in a throw whose sound may start a frame earlier or later when frames run again. Stand-in:
// what fighter_throw_sound_interim.throw_sound says (0 unless a test sets it).
int fighter_throw_sound_test(void);
struct FighterThrowSoundInterim {
    int throw_sound;
};
extern FighterThrowSoundInterim fighter_throw_sound_interim;

// The computer player's wait in frames at a level 0-31 (0 outside).
int16_t cpu_level_wait(int level);
