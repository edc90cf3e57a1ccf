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
    // What the groove's per-frame rule (fighter_meter_tick) does first, when set: once a frame
    // for each fighter, in its frame rules.
    void (*frame_rule)(Fighter* fighter);
    void (*cpu_step)(Fighter* fighter);
    // The meter's adds (fighter_meter_add) and their sum, by side.
    int meter_adds[2];
    int32_t meter_added[2];
    uint32_t cues_silent_at_add; // meter_cues_silent ORed in at each add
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

// ---- i20: the intro slot of a fighter whose module is not written yet: the intro ends at once
// and the fighter stands (levels (1, 0, 0, 0), Fighter.in_intro 0, animation (0, 0)).
void fighter_intro_pose_interim(Fighter* fighter);
